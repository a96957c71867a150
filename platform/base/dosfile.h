// The one file layer of the package. Every file operation of the programs
// goes through it, so tests can make operation N fail (disk full, permission
// denied) or simulate a crash there, and check that nothing is lost.
//
// Names are DOS names: case-insensitive (dos_same_name). Opening looks for
// the exact name, then for a case-insensitive match in the name's folder
// (the current one for a bare name); new files get the name as the program
// spells it. Patterns such as "*.STU" match without
// regard to case. Text lines end in CR LF, a line reads at most
// DOS_LINE_MAX bytes, byte 1Ah ends a text file and a last line without
// CR LF is still read.
//
// Status results are 0 for success or an errno value (ENOENT, ENOSPC, ...).
//
// Only regular files are data files: opening never waits (a FIFO or a
// device behind a name would hang the program) and a name that is not a
// regular file fails to open, with EISDIR for a folder and DOS_NOT_A_FILE
// for anything else.
#pragma once
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum { DOS_LINE_MAX = 255, DOS_RECORD = 128, DOS_BUF = 4096 };
// Byte 1Ah: a text file ends at it, whatever follows.
inline constexpr char DOS_EOF_BYTE = '\x1a';

// A FIFO, a device or a socket where a data file was expected. ENXIO is
// what the kernel itself says for an open of a socket or of a FIFO that
// cannot be written.
enum { DOS_NOT_A_FILE = ENXIO };

enum DosCreateMode {
  DOS_TRUNCATE,   // create or truncate
  DOS_EXCLUSIVE,  // create; EEXIST when the name is taken
  DOS_APPEND,     // create or append at the end
};

struct DosFile {
  int fd = -1;
  bool writing = false;
  bool eof = false;        // reading reached the end (or byte 1Ah)
  int error = 0;           // first error met, kept until close
  unsigned char buf[DOS_BUF];
  int buf_len = 0, buf_pos = 0;
};

// The one comparison of DOS names: the same name but for the case of the
// Latin letters a-z (other bytes, CP866 letters included, compare as they
// are, as DOS compared them).
bool dos_same_name(std::string_view a, std::string_view b);
// A name with its Latin letters in capitals: names that are the same DOS
// name have the same capitals, so a sorted list of them can be searched.
std::string dos_name_capitals(std::string_view name);

// The real name of an existing file matching `name`, or `name` itself. A
// name with a folder part ("course/katalog.alb") is looked up in that
// folder, and the result keeps the folder part.
std::string dos_resolve(std::string_view name);
bool dos_exists(std::string_view name);

int dos_open_read(DosFile* f, std::string_view name);
int dos_create(DosFile* f, std::string_view name, DosCreateMode mode, int permissions = 0644);
// Next text line without its CR LF; false at the end of the file. A line
// longer than DOS_LINE_MAX bytes keeps its first DOS_LINE_MAX bytes; the rest
// up to the line end is skipped.
bool dos_read_line(DosFile* f, std::string* line);
bool dos_at_end(DosFile* f);  // nothing more to read
// A write the disk takes only in part (full) is undone down to the last
// whole line (CR LF) that reached the file, and what did not fit stays in
// the buffer for the close to try again; a write too large for the buffer
// is all or nothing. A file that ends in half a line is never left.
int dos_write(DosFile* f, std::string_view bytes);
int dos_write_line(DosFile* f, std::string_view line);  // adds CR LF
// Writes what the buffer holds to the file now (no sync to the disk), so a
// reader or a crash of the program sees every line written so far. Returns
// the first error of the file. The buffer holds only whole writes; after a
// write error it keeps those accepted before it.
int dos_flush(DosFile* f);
// Writes what the buffer holds and makes the file's data reach the disk
// (fdatasync), so a power cut after it loses none of the lines written so
// far. A failed sync is a failed write: its error becomes the file's error
// (the kernel may have dropped the data it could not write). Returns the
// first error of the file.
int dos_sync(DosFile* f);
// Makes the folder that holds `name` reach the disk (fsync of the folder):
// a new file's name, a rename or a deletion in it survives a power cut only
// after this. 0 or errno.
int dos_sync_folder(std::string_view name);
// Writes what the buffer holds, even after an earlier write error (so lines
// written before the error are not lost), and closes. Returns the first
// error of the file.
int dos_close(DosFile* f);
bool dos_is_open(const DosFile* f);

// Advisory locks: a run under way holds a lock on the file it writes, so a
// tool of the teacher can tell it from a finished one. The lock is taken
// without waiting and never keeps anyone from reading or writing; it ends
// with the close (or the end of the process, a crash included). It is a
// POSIX byte-range lock (fcntl), the kind NFS v4 and SMB carry to the
// server, on one byte past the data. 0, EAGAIN when another open file
// holds it, or the error of a file system without locks.
int dos_lock(DosFile* f);
// Whether some other open file holds the lock of dos_lock on `name`. False
// when it cannot be told (no such file, no locks on the file system).
bool dos_is_locked(std::string_view name);

// Bytes at an offset: the file read in DOS_RECORD-byte records is built on
// this. *got is the count read (less at the end of the file).
int dos_read_at(DosFile* f, int64_t offset, void* out, int count, int* got);
int64_t dos_size(DosFile* f);
// A whole file into *bytes: open, dos_read_at in pieces of at most `chunk`
// bytes until its size (less when it shrank on the way), close. 0 or errno,
// with *bytes empty on an error; EFBIG, read nothing, when the file holds more
// than max_bytes. The close's error is returned too, unless close_err is
// given: then it goes there and the bytes read stand.
int dos_read_whole(std::string_view name, std::string* bytes, int chunk, int64_t max_bytes = INT64_MAX,
                   int* close_err = nullptr);

// Names in the current folder that match a pattern (* and ?, no regard to
// case), sorted by name.
// Names starting with '.' (hidden files, the temporary files of
// dos_replace) and folders are never listed. On an error the list is empty;
// dos_list_into says which error it was.
std::vector<std::string> dos_list(std::string_view pattern);
int dos_list_into(std::string_view pattern, std::vector<std::string>* names);
// The same in the folder `dir` ("" is the current one), without changing
// the current folder: the names are bare names of files in `dir`.
int dos_list_in(std::string_view dir, std::string_view pattern, std::vector<std::string>* names);
// Every name in the current folder that matches a pattern, of any kind of
// file, in the folder's order and without a look at each file: one pass
// over a large folder, for finding the names that are taken.
int dos_names_into(std::string_view pattern, std::vector<std::string>* names);
// The same in the folder `dir` ("" is the current one). Neither form lists
// "." or "..".
int dos_names_in(std::string_view dir, std::string_view pattern, std::vector<std::string>* names);
// True when `name` matches a pattern of * and ?, without regard to case;
// "X.*" also matches a name without any dot, as on DOS.
bool dos_name_matches(std::string_view pattern, std::string_view name);
int dos_delete(std::string_view name);
// Free bytes in the current folder, or -1.
int64_t dos_free_bytes();
// Last change of a file's contents, in seconds since 1970 (UTC); 0 or errno.
int dos_file_time(std::string_view name, int64_t* seconds);

// Replaces (or creates) a file as a whole: writes a temporary file in the
// same folder, syncs it, renames it over the old one and syncs the folder, so
// a crash leaves the old contents or the new, never a torn file. A file that
// exists keeps its permissions and, where this user may set it, its group;
// a new one gets `permissions` (less the umask). The temporary files that
// replacements of the same file killed on the way left behind (no live
// writer holds their lock) are removed first.
int dos_replace(std::string_view name, std::string_view contents, int permissions = 0644);
// The same, but the file ends with exactly `permissions` (the umask is not
// applied) whatever the old one had: for a file whose access must be set,
// such as one holding a password. The contents are never readable by others
// on the way. A file system that cannot hold permissions makes it fail
// (EPERM) with the old file untouched.
int dos_replace_mode(std::string_view name, std::string_view contents, int permissions);

// Fault injection for tests. Operations are counted from the last call of
// dos_fault_reset(); operation number `op` (1-based) fails with `err`, or,
// with crash set, the process ends at once there (_exit(DOS_CRASH_EXIT))
// as a power cut would.
//
// Each call of these counts as one operation: dos_open_read, dos_create,
// dos_read_line, dos_read_at, dos_write, dos_write_line, dos_flush,
// dos_sync, dos_sync_folder, dos_close (the file is closed even when it is
// made to fail, and then its buffer is not written), dos_list /
// dos_list_into / dos_list_in, dos_names_into / dos_names_in and dos_delete.
// dos_replace and dos_replace_mode count six, in this order: create the temporary
// file, write it, sync it, close it, rename it over the old name, sync the
// folder (clearing stale temporary files is part of the first). Lookups
// (dos_resolve, dos_exists, dos_at_end, dos_size, dos_is_open,
// dos_free_bytes, dos_file_time) and the locks (dos_lock, dos_is_locked: a lock that
// cannot be had changes nothing for the caller) are not counted. A failed read leaves
// f->error set and dos_read_line returns false, as at the end of the file.
enum { DOS_CRASH_EXIT = 86 };
void dos_fault_reset();
void dos_fault_at(int op, int err, bool crash = false);
int dos_op_count();

// Recording for crash tests. While a hook is set, each system call of the
// layer that changes a file or a folder, and each sync, is handed to it
// once it has succeeded, in the order made, so a test can rebuild every
// state of the folder that a crash at any point could leave. Reads, locks
// and permission changes are not recorded. The views in a call are valid
// only during the hook.
enum DosCallKind {
  DOS_CALL_CREATE,       // open(O_CREAT) of `path` as `fd`; `truncate` when O_TRUNC cut it
  DOS_CALL_WRITE,        // write(fd): `bytes` went to the file at `offset`
  DOS_CALL_TRUNCATE,     // ftruncate(fd) to `offset` bytes (a partial write undone)
  DOS_CALL_SYNC,         // fsync or fdatasync(fd): the file's data is on the disk
  DOS_CALL_CLOSE,        // close(fd)
  DOS_CALL_RENAME,       // rename(path, to)
  DOS_CALL_UNLINK,       // unlink(path)
  DOS_CALL_SYNC_FOLDER,  // fsync of the folder `path` ("" is the current one)
  DOS_CALL_NOTE,         // no system call: a test's mark (`path` holds its text)
  DOS_CALL_COUNT
};

struct DosCall {
  DosCallKind kind = DOS_CALL_NOTE;
  int fd = -1;
  bool truncate = false;
  int64_t offset = 0;
  std::string_view path, to, bytes;
};

using DosRecordHook = void (*)(const DosCall& call, void* context);
// Sets the hook (nullptr stops recording).
void dos_record(DosRecordHook hook, void* context);
// Hands a mark to the hook, if one is set: the scripted screen marks each
// key it hands the program ("key"), so a check can tell what the program
// had written before it went on.
void dos_record_note(std::string_view text);
