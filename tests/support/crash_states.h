// Crash states of a folder, rebuilt from the file layer's record of its
// system calls (dos_record), in the manner of application-level crash
// checkers: the calls are replayed into a model of what is on the disk and
// what is still only in memory, and for any point of the record the model
// lists the folders a power cut there could leave.
//
//   std::vector<RecordedCall> calls;            // or crash_log_load()
//   crash_record_into(&calls);  ...run...  crash_record_into(nullptr);
//   CrashModel m;  crash_model_start(&m, crash_folder_files(dir.path));
//   for (const RecordedCall& c : calls) {
//     crash_model_apply(&m, c);
//     for (const std::string& name : crash_model_names(m, keep)) {
//       std::vector<CrashFileState> states;
//       crash_model_file_states(m, name, &states);  // check each one
//     }
//   }
//
// What a crash can leave (the kernel's page cache lost, the disk keeping
// what it was sent; ext4 and XFS as Debian mounts them behave within it):
// - A file's data written since its last fsync/fdatasync: each write is
//   absent, present, or present only up to a CRASH_BLOCK boundary of the
//   file inside it (the kernel writes a file back page by page), each
//   write on its own; a later write present past an absent one leaves
//   zeros between. A pending truncation is done or not.
// - A folder's entries changed since its last sync: each create, rename
//   and unlink done or not, each on its own.
// - Everything synced stays. The folder is the current one; names are
//   plain names in it.
// The states are listed file by file: no call of the layer changes two of
// the files a test checks at once (a replacement renames a hidden
// temporary file over the one name), so the folder's states are every
// combination of its files' states, and a check of each file on its own
// sees them all.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/dosfile.h"

// A DosCall that owns its texts.
struct RecordedCall {
  DosCallKind kind = DOS_CALL_NOTE;
  int fd = -1;
  bool truncate = false;
  int64_t offset = 0;
  std::string path, to, bytes;
};

using FolderFiles = std::map<std::string, std::string>;  // name -> bytes

// The regular files of a folder with their bytes (hidden ones included).
FolderFiles crash_folder_files(const std::string& dir);

// Recording in this process into *calls (nullptr stops it).
void crash_record_into(std::vector<RecordedCall>* calls);
// Recording into a log file, for a program run in a child: every call is
// written to the file at once (write(2), outside the file layer), so a
// run that ends with exit() or _exit() loses none. False when the log
// cannot be created.
bool crash_log_start(const std::string& log_path);
bool crash_log_load(const std::string& log_path, std::vector<RecordedCall>* calls);

enum {
  CRASH_BLOCK = 4096,       // granule of a partly written-back write, bytes
  CRASH_STATES_MAX = 1024,  // states listed at one point; beyond, a systematic sample
};

struct CrashPending {
  bool truncate = false;  // else a write
  int64_t offset = 0;     // where the write went, or the truncated size
  std::string bytes;
};

struct CrashInode {
  std::string durable;  // on the disk
  std::string now;      // what a reader sees
  std::vector<CrashPending> pending;  // since the last sync, in order
};

struct CrashDirOp {
  DosCallKind kind;  // DOS_CALL_CREATE, DOS_CALL_RENAME or DOS_CALL_UNLINK
  std::string name, to;
  int inode = -1;    // the file created, moved or removed
};

struct CrashModel {
  std::vector<CrashInode> inodes;
  std::map<int, int> fds;                          // open descriptor -> inode
  std::map<std::string, int> names_now, names_durable;
  std::vector<CrashDirOp> dir_pending;             // since the last folder sync
  std::string error;                               // a call the model could not follow
};

using CrashKeep = bool (*)(const std::string& name);

struct CrashFileState {
  bool exists = false;
  std::string bytes;
  bool operator==(const CrashFileState& o) const { return exists == o.exists && bytes == o.bytes; }
};

void crash_model_start(CrashModel* m, const FolderFiles& start);
void crash_model_apply(CrashModel* m, const RecordedCall& call);
// The names that keep() accepts which exist now, exist on the disk, or
// which a call not yet synced touches: the files a crash now could change.
std::vector<std::string> crash_model_names(const CrashModel& m, CrashKeep keep);
// The file as a reader sees it now.
CrashFileState crash_model_now(const CrashModel& m, const std::string& name);
// Every state of the file `name` that a crash now could leave, without
// repeats. *sampled (when given) tells whether there were more than
// CRASH_STATES_MAX and a systematic sample was taken instead: each choice
// (one write, truncation, create, rename or unlink) in each of its ways
// with all the others at one end (all absent, or all present), then
// pseudo-random combinations from a fixed seed.
void crash_model_file_states(const CrashModel& m, const std::string& name, std::vector<CrashFileState>* out,
                             bool* sampled = nullptr);
