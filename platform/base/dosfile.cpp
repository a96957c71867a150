// The file layer: DOS names without regard to case, CR LF text lines, 1Ah as
// the end of a text, regular files only, whole-file replacement that
// survives a crash, syncs to the disk, the advisory locks of runs under way,
// the operation counter that tests use to make operation N fail, and the
// record of system calls that crash tests replay.
//
// Sections: fault injection, recording, names, opening, reading, writing,
// syncing, locks, folder, replacing.
#include "platform/base/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

// ---------------------------------------------------------------------------
// Fault injection

static int g_dos_ops = 0;
static int g_dos_fail_op = 0;
static int g_dos_fail_err = 0;
static bool g_dos_fail_crash = false;

void dos_fault_reset() {
  g_dos_ops = 0;
  g_dos_fail_op = 0;
  g_dos_fail_err = 0;
  g_dos_fail_crash = false;
}

void dos_fault_at(int op, int err, bool crash) {
  assert(op >= 1);
  assert(err != 0 || crash);
  g_dos_fail_op = op;
  g_dos_fail_err = err;
  g_dos_fail_crash = crash;
}

int dos_op_count() { return g_dos_ops; }

// Counts one operation; returns the error it is made to fail with, or 0.
static int dos_op() {
  ++g_dos_ops;
  if (g_dos_ops != g_dos_fail_op) return 0;
  if (g_dos_fail_crash) _exit(DOS_CRASH_EXIT);
  return g_dos_fail_err;
}

// ---------------------------------------------------------------------------
// Recording

static DosRecordHook g_dos_hook = nullptr;
static void* g_dos_hook_context = nullptr;

void dos_record(DosRecordHook hook, void* context) {
  g_dos_hook = hook;
  g_dos_hook_context = hook ? context : nullptr;
}

static void dos_rec(DosCallKind kind, int fd, std::string_view path = {}, std::string_view to = {}) {
  if (!g_dos_hook) return;
  DosCall c;
  c.kind = kind;
  c.fd = fd;
  c.path = path;
  c.to = to;
  g_dos_hook(c, g_dos_hook_context);
}

// A write of n bytes that has just gone to fd: where they went is where
// the file position now stands less n (O_APPEND included).
static void dos_rec_write(int fd, const void* data, size_t n) {
  if (!g_dos_hook || n == 0) return;
  DosCall c;
  c.kind = DOS_CALL_WRITE;
  c.fd = fd;
  c.offset = int64_t(lseek(fd, 0, SEEK_CUR)) - int64_t(n);
  c.bytes = std::string_view(static_cast<const char*>(data), n);
  g_dos_hook(c, g_dos_hook_context);
}

static void dos_rec_truncate(int fd, int64_t size) {
  if (!g_dos_hook) return;
  DosCall c;
  c.kind = DOS_CALL_TRUNCATE;
  c.fd = fd;
  c.offset = size;
  g_dos_hook(c, g_dos_hook_context);
}

static void dos_rec_create(int fd, std::string_view path, bool truncate) {
  if (!g_dos_hook) return;
  DosCall c;
  c.kind = DOS_CALL_CREATE;
  c.fd = fd;
  c.path = path;
  c.truncate = truncate;
  g_dos_hook(c, g_dos_hook_context);
}

void dos_record_note(std::string_view text) { dos_rec(DOS_CALL_NOTE, -1, text); }

// ---------------------------------------------------------------------------
// Names

static char dos_fold(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool dos_same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (dos_fold(a[i]) != dos_fold(b[i])) return false;
  return true;
}

std::string dos_name_capitals(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = dos_fold(c);
  return out;
}

// A name the system can hand to the OS: not empty, no NUL byte inside.
static bool dos_name_ok(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

static void dos_split(std::string_view name, std::string* dir, std::string* base) {
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) {
    dir->clear();
    *base = std::string(name);
  } else {
    *dir = std::string(name.substr(0, slash + 1));
    *base = std::string(name.substr(slash + 1));
  }
}

std::string dos_resolve(std::string_view name) {
  std::string exact(name);
  if (!dos_name_ok(name)) return exact;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::string dir, base;
  dos_split(name, &dir, &base);
  if (base.empty()) return exact;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return exact;
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    // Several spellings of one name: take the first in byte order, so the
    // choice does not depend on the folder's order.
    if (dos_same_name(entry, base) && (best.empty() || entry < best)) best = std::string(entry);
  }
  closedir(d);
  return best.empty() ? exact : dir + best;
}

bool dos_exists(std::string_view name) {
  if (!dos_name_ok(name)) return false;
  struct stat st;
  return stat(dos_resolve(name).c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------
// Opening and closing

static void dos_init(DosFile* f, int fd, bool writing) {
  f->fd = fd;
  f->writing = writing;
  f->eof = false;
  f->error = 0;
  f->buf_len = 0;
  f->buf_pos = 0;
}

bool dos_is_open(const DosFile* f) { return f->fd >= 0; }

// Opens a data file without waiting: a FIFO or a device behind the name
// (a symlink to /dev/zero, say) would block in open() or never end when
// read, so the open itself does not block, and anything but a regular file
// is refused as a failed open (EISDIR for a folder, DOS_NOT_A_FILE for the
// rest) before a byte is read or written. Regular files then work blocking,
// as usual.
static int dos_open_file(const std::string& path, int flags, int permissions, int* fd_out) {
  *fd_out = -1;
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, permissions);
  if (fd < 0 && errno == EWOULDBLOCK) {
    // A regular file under another program's lease (a file server sharing
    // the folder): the usual open waits for the lease to be given back.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      fd = open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC, permissions);
    else
      errno = EWOULDBLOCK;
  }
  if (fd < 0) return errno == ENXIO ? DOS_NOT_A_FILE : errno;  // a FIFO with no reader
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : 0;
  if (!err && S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!err && !S_ISREG(st.st_mode)) err = DOS_NOT_A_FILE;
  int fl = err ? 0 : fcntl(fd, F_GETFL);
  if (!err && (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) err = errno;
  if (err) {
    close(fd);
    return err;
  }
  *fd_out = fd;
  return 0;
}

int dos_open_read(DosFile* f, std::string_view name) {
  assert(!dos_is_open(f));
  dos_init(f, -1, false);
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return ENOENT;
  int fd;
  if (int err = dos_open_file(dos_resolve(name), O_RDONLY, 0, &fd)) return err;
  dos_init(f, fd, false);
  return 0;
}

int dos_create(DosFile* f, std::string_view name, DosCreateMode mode, int permissions) {
  assert(!dos_is_open(f));
  dos_init(f, -1, true);
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return EINVAL;
  std::string real = dos_resolve(name);
  int flags = O_WRONLY | O_CREAT;
  switch (mode) {
    case DOS_TRUNCATE: flags |= O_TRUNC; break;
    case DOS_APPEND: flags |= O_APPEND; break;
    case DOS_EXCLUSIVE:
      // Another spelling of the name is the same DOS file: taken.
      if (real != name) return EEXIST;
      flags |= O_EXCL;
      break;
  }
  int fd;
  if (int err = dos_open_file(real, flags, permissions, &fd)) return err;
  dos_rec_create(fd, real, mode == DOS_TRUNCATE);
  dos_init(f, fd, true);
  return 0;
}

// A write that failed part-way (a full disk takes what fits, then refuses
// the rest) must not leave half a line in the file. `done` bytes of `data`
// reached the file, which ends with them; the file is cut back to the end of
// the last whole line among them (CR LF), or to where `data` began, and the
// write position follows. Returns how many bytes of `data` stay in the file.
static size_t dos_undo_partial(int fd, const unsigned char* data, size_t done) {
  size_t keep = done;
  while (keep > 0 && !(keep >= 2 && data[keep - 2] == '\r' && data[keep - 1] == '\n')) --keep;
  if (keep == done) return done;
  off_t end = lseek(fd, 0, SEEK_CUR);
  if (end < 0) return done;
  off_t cut = end - off_t(done - keep);
  if (ftruncate(fd, cut) != 0 || lseek(fd, cut, SEEK_SET) != cut) return done;
  dos_rec_truncate(fd, int64_t(cut));
  return keep;
}

// Writes out what the buffer of a file being written holds. On an error the
// file keeps only whole lines of it and the rest stays at the front of the
// buffer, so a later try (the close) can still put it after those already
// in the file.
static int dos_drain(DosFile* f) {
  int off = 0;
  int err = 0;
  while (off < f->buf_len) {
    ssize_t n = write(f->fd, f->buf + off, size_t(f->buf_len - off));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    dos_rec_write(f->fd, f->buf + off, size_t(n));
    off += int(n);
  }
  if (err) off = int(dos_undo_partial(f->fd, f->buf, size_t(off)));
  if (off > 0) memmove(f->buf, f->buf + off, size_t(f->buf_len - off));
  f->buf_len -= off;
  if (err && !f->error) f->error = err;
  return err;
}

int dos_flush(DosFile* f) {
  if (!dos_is_open(f) || !f->writing) return EBADF;
  if (int err = dos_op()) {
    if (!f->error) f->error = err;
    return err;
  }
  dos_drain(f);
  return f->error;
}

int dos_close(DosFile* f) {
  if (!dos_is_open(f)) return 0;  // never opened, or closed already
  int err = dos_op();
  // What the buffer holds was accepted before any error the file met, so it
  // is written even then: an earlier failure must not lose earlier lines.
  if (f->writing && !err) dos_drain(f);
  if (close(f->fd) != 0 && !f->error) f->error = errno;
  if (f->writing) dos_rec(DOS_CALL_CLOSE, f->fd);
  f->fd = -1;
  if (err && !f->error) f->error = err;
  int result = f->error;
  f->buf_len = f->buf_pos = 0;
  return result;
}

// ---------------------------------------------------------------------------
// Reading

// Refills the buffer; false at the end of the file or on an error.
static bool dos_fill(DosFile* f) {
  if (f->eof) return false;
  for (;;) {
    ssize_t n = read(f->fd, f->buf, sizeof f->buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && !f->error) f->error = errno;
      f->eof = true;
      return false;
    }
    f->buf_len = int(n);
    f->buf_pos = 0;
    return true;
  }
}

// Next byte of the text, or -1 at its end (the file's end or byte 1Ah).
static int dos_peek(DosFile* f) {
  if (f->buf_pos >= f->buf_len && !dos_fill(f)) return -1;
  int b = f->buf[f->buf_pos];
  if (b == DOS_EOF_BYTE) {
    f->eof = true;
    f->buf_pos = f->buf_len = 0;
    return -1;
  }
  return b;
}

bool dos_at_end(DosFile* f) {
  if (!dos_is_open(f) || f->writing) return true;
  return dos_peek(f) < 0;
}

bool dos_read_line(DosFile* f, std::string* line) {
  line->clear();
  if (!dos_is_open(f) || f->writing) return false;
  if (int err = dos_op()) {
    if (!f->error) f->error = err;
    f->eof = true;
    return false;
  }
  if (dos_peek(f) < 0) return false;
  // A CR is held back until the next byte shows whether it ends the line.
  bool held_cr = false;
  for (;;) {
    int b = dos_peek(f);
    if (b < 0) break;  // a last line without CR LF; a lone CR before the end goes with it
    ++f->buf_pos;
    if (b == '\n') break;
    if (held_cr && line->size() < DOS_LINE_MAX) line->push_back('\r');
    held_cr = b == '\r';
    if (!held_cr && line->size() < DOS_LINE_MAX) line->push_back(char(b));
  }
  return true;
}

int dos_read_at(DosFile* f, int64_t offset, void* out, int count, int* got) {
  *got = 0;
  if (!dos_is_open(f)) return EBADF;
  if (int err = dos_op()) return err;
  if (offset < 0 || count < 0) return EINVAL;
  char* dst = static_cast<char*>(out);
  while (*got < count) {
    ssize_t n = pread(f->fd, dst + *got, size_t(count - *got), off_t(offset + *got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += int(n);
  }
  return 0;
}

int64_t dos_size(DosFile* f) {
  if (!dos_is_open(f)) return -1;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return -1;
  return f->writing ? int64_t(st.st_size) + f->buf_len : int64_t(st.st_size);
}

int dos_read_whole(std::string_view name, std::string* bytes, int chunk, int64_t max_bytes, int* close_err) {
  bytes->clear();
  DosFile f;
  if (int err = dos_open_read(&f, name)) return err;
  int64_t size = dos_size(&f);
  int err = size < 0 ? EIO : size > max_bytes ? EFBIG : 0;
  if (!err) bytes->resize(size_t(size));
  int64_t at = 0;
  while (!err && at < size) {
    int want = int(std::min<int64_t>(size - at, chunk));
    int got = 0;
    if ((err = dos_read_at(&f, at, bytes->data() + at, want, &got)) != 0) break;
    if (got == 0) break;  // the file shrank while it was read
    at += got;
  }
  bytes->resize(err ? 0 : size_t(at));
  int closed = dos_close(&f);
  if (close_err) *close_err = closed;
  else if (!err && closed) err = closed;
  if (err) bytes->clear();
  return err;
}

// ---------------------------------------------------------------------------
// Writing

// Writes of a file being written, kept whole: the buffer is drained before a
// write that does not fit, so it only ever holds whole writes (a line with
// its CR LF is one write) and the close after an error never adds half of a
// line. A write larger than the buffer goes straight to the file.
static int dos_put(DosFile* f, std::string_view a, std::string_view b = {}) {
  if (f->error) return f->error;
  size_t total = a.size() + b.size();
  if (size_t(f->buf_len) + total > sizeof f->buf && dos_drain(f)) return f->error;
  if (total <= sizeof f->buf) {
    if (!a.empty()) memcpy(f->buf + f->buf_len, a.data(), a.size());
    if (!b.empty()) memcpy(f->buf + f->buf_len + a.size(), b.data(), b.size());
    f->buf_len += int(total);
    return 0;
  }
  // Too large for the buffer: written straight through, and on a failure
  // the file is cut back to where this write began, so it is all or nothing.
  size_t done = 0;
  for (std::string_view part : {a, b}) {
    for (size_t off = 0; off < part.size();) {
      ssize_t n = write(f->fd, part.data() + off, part.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        f->error = errno;
        off_t end = lseek(f->fd, 0, SEEK_CUR);
        if (end >= 0 && done > 0 && ftruncate(f->fd, end - off_t(done)) == 0) {
          lseek(f->fd, end - off_t(done), SEEK_SET);
          dos_rec_truncate(f->fd, int64_t(end) - int64_t(done));
        }
        return f->error;
      }
      dos_rec_write(f->fd, part.data() + off, size_t(n));
      off += size_t(n);
      done += size_t(n);
    }
  }
  return 0;
}

int dos_write(DosFile* f, std::string_view bytes) {
  if (!dos_is_open(f) || !f->writing) return EBADF;
  if (int err = dos_op()) {
    if (!f->error) f->error = err;
    return err;
  }
  return dos_put(f, bytes);
}

int dos_write_line(DosFile* f, std::string_view line) {
  if (!dos_is_open(f) || !f->writing) return EBADF;
  if (int err = dos_op()) {
    if (!f->error) f->error = err;
    return err;
  }
  return dos_put(f, line, "\r\n");
}

// ---------------------------------------------------------------------------
// Syncing

// The one place that syncs: the system call, and its record only once the
// disk has made it, so the crash model can never count on a sync that was
// not made. fdatasync for a file's data (the data and the size that
// reading it needs, not the times), fsync for a folder and a replacement's
// whole file. 0 or errno.
static int dos_disk_sync(int fd, bool data_only, DosCallKind kind, std::string_view folder = {}) {
  if ((data_only ? fdatasync(fd) : fsync(fd)) != 0) return errno;
  dos_rec(kind, kind == DOS_CALL_SYNC_FOLDER ? -1 : fd, folder);
  return 0;
}

// fsync of a folder ("" is the current one).
static int dos_sync_dir(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = dos_disk_sync(fd, false, DOS_CALL_SYNC_FOLDER, dir);
  close(fd);
  return err;
}

int dos_sync(DosFile* f) {
  if (int err = dos_flush(f)) return err;
  if (int err = dos_disk_sync(f->fd, true, DOS_CALL_SYNC)) {
    f->error = err;
    return f->error;
  }
  return 0;
}

int dos_sync_folder(std::string_view name) {
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return ENOENT;
  std::string dir, base;
  dos_split(name, &dir, &base);
  return dos_sync_dir(dir);
}

// ---------------------------------------------------------------------------
// Locks

// The lock is on one byte far past any data of a text file, not on the
// data: a server that enforces byte-range locks (SMB) still lets others read
// the file. It is an open-file-description lock where the kernel has them:
// it belongs to this open file, so it conflicts with any other open of the
// file, in this process too, and closing some other descriptor of the file
// does not drop it. Older kernels get the classic per-process lock.
static const off_t DOS_LOCK_BYTE = off_t(1) << 30;

static int dos_fcntl_lock(int fd, int set_cmd, int ofd_cmd, struct flock* fl) {
  fl->l_whence = SEEK_SET;
  fl->l_start = DOS_LOCK_BYTE;
  fl->l_len = 1;
  fl->l_pid = 0;
#ifdef F_OFD_SETLK
  short type = fl->l_type;
  if (fcntl(fd, ofd_cmd, fl) == 0) return 0;
  if (errno != EINVAL) return errno;
  fl->l_type = type;
  fl->l_whence = SEEK_SET;
  fl->l_start = DOS_LOCK_BYTE;
  fl->l_len = 1;
  fl->l_pid = 0;
#else
  (void)ofd_cmd;
#endif
  return fcntl(fd, set_cmd, fl) == 0 ? 0 : errno;
}

// Takes the lock without waiting: 0, EAGAIN when another open file holds it,
// or the error of a file system that keeps no locks.
static int dos_lock_fd(int fd) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
#ifdef F_OFD_SETLK
  int err = dos_fcntl_lock(fd, F_SETLK, F_OFD_SETLK, &fl);
#else
  int err = dos_fcntl_lock(fd, F_SETLK, 0, &fl);
#endif
  return err == EACCES ? EAGAIN : err;
}

int dos_lock(DosFile* f) {
  if (!dos_is_open(f) || !f->writing) return EBADF;
  return dos_lock_fd(f->fd);
}

bool dos_is_locked(std::string_view name) {
  if (!dos_name_ok(name)) return false;
  int fd;
  if (dos_open_file(dos_resolve(name), O_RDONLY, 0, &fd) != 0) return false;
  struct flock fl{};
  fl.l_type = F_RDLCK;  // would a reader's lock fit? Not beside a writer's.
#ifdef F_OFD_GETLK
  int err = dos_fcntl_lock(fd, F_GETLK, F_OFD_GETLK, &fl);
#else
  int err = dos_fcntl_lock(fd, F_GETLK, 0, &fl);
#endif
  close(fd);
  return err == 0 && fl.l_type != F_UNLCK;
}

// ---------------------------------------------------------------------------
// Folder

bool dos_name_matches(std::string_view pattern, std::string_view name) {
  // Greedy match with one back-track point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || dos_fold(pattern[p]) == dos_fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  // "X.*" on DOS also finds "X": the empty extension.
  return pattern.substr(p) == ".*" && name.find('.') == std::string_view::npos;
}

int dos_list_in(std::string_view dir, std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  if (int err = dos_op()) return err;
  if (dir.find('\0') != std::string_view::npos) return ENOENT;
  std::string folder = dir.empty() ? std::string(".") : std::string(dir);
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  DIR* d = fdopendir(dfd);
  if (!d) {
    int err = errno;
    close(dfd);
    return err;
  }
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (!dos_name_matches(pattern, e->d_name)) continue;
    // Through the folder's descriptor: the same folder however its path
    // reads, and a file that a link leads elsewhere is followed as stat does.
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    names->push_back(e->d_name);
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return 0;
}

int dos_list_into(std::string_view pattern, std::vector<std::string>* names) {
  return dos_list_in("", pattern, names);
}

int dos_names_in(std::string_view dir, std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  if (int err = dos_op()) return err;
  if (dir.find('\0') != std::string_view::npos) return ENOENT;
  DIR* d = opendir(dir.empty() ? "." : std::string(dir).c_str());
  if (!d) return errno;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != ".." && dos_name_matches(pattern, n)) names->push_back(e->d_name);
  }
  closedir(d);
  return 0;
}

int dos_names_into(std::string_view pattern, std::vector<std::string>* names) {
  return dos_names_in("", pattern, names);
}

std::vector<std::string> dos_list(std::string_view pattern) {
  std::vector<std::string> names;
  dos_list_into(pattern, &names);
  return names;
}

int dos_delete(std::string_view name) {
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return ENOENT;
  std::string real = dos_resolve(name);
  if (unlink(real.c_str()) != 0) return errno;
  dos_rec(DOS_CALL_UNLINK, -1, real);
  return 0;
}

int64_t dos_free_bytes() {
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return -1;
  return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

int dos_file_time(std::string_view name, int64_t* seconds) {
  *seconds = 0;
  if (!dos_name_ok(name)) return ENOENT;
  struct stat st;
  if (stat(dos_resolve(name).c_str(), &st) != 0) return errno;
  *seconds = int64_t(st.st_mtime);
  return 0;
}

// ---------------------------------------------------------------------------
// Replacing a file as a whole

// Locks a new temporary file for its writer. False when it was removed
// before the lock was in place (a replacement of the same file took it for
// stale); then it must not be used.
static bool dos_temp_claimed(int fd) {
  int err = dos_lock_fd(fd);
  if (err == EAGAIN) return false;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// The pid in a temporary file's name ".NAME.<pid>.<tag>.tmp", given the part
// after ".NAME."; 0 when the rest is not of that form.
static long dos_temp_pid(std::string_view rest) {
  size_t dot = rest.find('.');
  if (rest.size() < 7 || rest.substr(rest.size() - 4) != ".tmp") return 0;
  if (dot == 0 || dot == std::string_view::npos || dot + 4 >= rest.size()) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  std::string_view tag = rest.substr(dot + 1, rest.size() - 4 - dot - 1);
  if (tag.empty()) return 0;
  for (char c : tag)
    if (c < '0' || c > '9') return 0;
  return pid;
}

// Removes the temporary files of `base` that replacements killed before
// their rename left behind. One is stale when nothing holds its lock; where
// the file system keeps no locks, when no process of its pid lives here.
// A file this process cannot open is someone else's business and stays.
static void dos_clear_stale_temps(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::string prefix = "." + base + ".";
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) continue;
    long pid = dos_temp_pid(entry.substr(prefix.size()));
    if (pid <= 0) continue;
    std::string path = dir + std::string(entry);
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    bool stale = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      int err = dos_lock_fd(fd);
      if (err == 0) stale = true;
      else if (err != EAGAIN) stale = kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    }
    // Unlinked while the lock is held, so a writer that locks it after this
    // sees it gone (dos_temp_claimed).
    if (stale && unlink(path.c_str()) == 0) dos_rec(DOS_CALL_UNLINK, -1, path);
    close(fd);
  }
  closedir(d);
}

// Writes `contents` into the temporary file and moves it over `name`. With
// keep_old the replaced file's permissions are kept; otherwise, and for a new
// file, the result has exactly `permissions`.
static int dos_replace_with(std::string_view name, std::string_view contents, int permissions,
                            bool keep_old) {
  if (!dos_name_ok(name)) return EINVAL;
  std::string real = dos_resolve(name);
  std::string dir, base;
  dos_split(real, &dir, &base);
  if (base.empty()) return EISDIR;

  // The temporary file is hidden (a leading dot keeps it out of dos_list)
  // and has a name of its own (".NAME.<pid>.<tag>.tmp"). It starts readable
  // by its owner only, so the new contents are never open to others while
  // it is written, and it holds the lock of dos_lock while it lives, which
  // tells a later replacement that it is not stale.
  std::string temp;
  int fd = -1;
  if (int err = dos_op()) return err;
  dos_clear_stale_temps(dir, base);
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char tag[40];
    snprintf(tag, sizeof tag, ".%ld.%d.tmp", long(getpid()), int(clock() + attempt * 7919) & 0xFFFFFF);
    temp = dir + "." + base + tag;
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return errno;
    if (fd >= 0) dos_rec_create(fd, temp, false);
    if (fd >= 0 && !dos_temp_claimed(fd)) {
      // Another replacement took it for stale between the create and the
      // lock and removed it: a new name.
      close(fd);
      dos_rec(DOS_CALL_CLOSE, fd);
      fd = -1;
    }
  }
  if (fd < 0) return EEXIST;
  struct stat old_st;
  int mode = permissions & 07777;
  if (keep_old && stat(real.c_str(), &old_st) == 0) {
    mode = int(old_st.st_mode & 07777);
    // The group too, so a lesson of the course group stays readable by it
    // whoever of the group rewrites it. The group is set before the mode,
    // as a change of group clears the set-group-ID bit. Only the owner or
    // a member of that group may do so; otherwise the folder's group stays.
    struct stat temp_st;
    if (fstat(fd, &temp_st) == 0 && temp_st.st_gid != old_st.st_gid) {
      int refused = fchown(fd, uid_t(-1), old_st.st_gid);
      (void)refused;  // not a member of that group: the folder's group it is
    }
  } else if (keep_old) {
    // A new file: the permissions as open() would give them.
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~int(mask);
  }
  // A folder whose file system keeps no permissions (a FAT stick) refuses the
  // change: a plain replacement goes on as before, one that must set them
  // reports it.
  int err = fchmod(fd, mode_t(mode)) == 0 || keep_old ? 0 : errno;

  if (!err) err = dos_op();
  for (size_t off = 0; !err && off < contents.size();) {
    ssize_t n = write(fd, contents.data() + off, contents.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
    } else {
      dos_rec_write(fd, contents.data() + off, size_t(n));
      off += size_t(n);
    }
  }
  if (!err) err = dos_op();
  if (!err) err = dos_disk_sync(fd, false, DOS_CALL_SYNC);
  // The lock stays until the rename is done: a second descriptor of the
  // same open file keeps it while the first is closed (and its errors,
  // which a network file system reports there, are heard).
  int lock_fd = err ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (!err) err = dos_op();
  if (close(fd) != 0 && !err) err = errno;
  dos_rec(DOS_CALL_CLOSE, fd);
  if (!err) err = dos_op();
  if (!err) {
    if (rename(temp.c_str(), real.c_str()) != 0) err = errno;
    else dos_rec(DOS_CALL_RENAME, -1, temp, real);
  }
  if (err && unlink(temp.c_str()) == 0) dos_rec(DOS_CALL_UNLINK, -1, temp);
  if (lock_fd >= 0) close(lock_fd);
  if (err) return err;
  // The new contents are in place; a failed folder sync means the rename
  // may not survive a power cut, which the caller hears about.
  if (int sync_err = dos_op()) return sync_err;
  return dos_sync_dir(dir);
}

int dos_replace(std::string_view name, std::string_view contents, int permissions) {
  return dos_replace_with(name, contents, permissions, true);
}

int dos_replace_mode(std::string_view name, std::string_view contents, int permissions) {
  return dos_replace_with(name, contents, permissions, false);
}
