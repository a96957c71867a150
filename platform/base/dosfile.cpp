// The file layer: DOS names without regard to case, CR LF text lines, 1Ah as
// the end of a text, whole-file replacement that survives a crash, and the
// operation counter that tests use to make operation N fail.
//
// Sections: fault injection, names, opening, reading, writing, folder,
// replacing.
#include "platform/base/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

enum { DOS_EOF_BYTE = 0x1A };

//------------------------------------------------------------------------
// Fault injection
//------------------------------------------------------------------------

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

//------------------------------------------------------------------------
// Names
//------------------------------------------------------------------------

static char dos_fold(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

static bool dos_same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (dos_fold(a[i]) != dos_fold(b[i])) return false;
  return true;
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

//------------------------------------------------------------------------
// Opening and closing
//------------------------------------------------------------------------

static void dos_init(DosFile* f, int fd, bool writing) {
  f->fd = fd;
  f->writing = writing;
  f->eof = false;
  f->error = 0;
  f->buf_len = 0;
  f->buf_pos = 0;
}

bool dos_is_open(const DosFile* f) { return f->fd >= 0; }

int dos_open_read(DosFile* f, std::string_view name) {
  assert(!dos_is_open(f));
  dos_init(f, -1, false);
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return ENOENT;
  int fd = open(dos_resolve(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  dos_init(f, fd, false);
  return 0;
}

int dos_create(DosFile* f, std::string_view name, DosCreateMode mode, int permissions) {
  assert(!dos_is_open(f));
  dos_init(f, -1, true);
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return EINVAL;
  std::string real = dos_resolve(name);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (mode) {
    case DOS_TRUNCATE: flags |= O_TRUNC; break;
    case DOS_APPEND: flags |= O_APPEND; break;
    case DOS_EXCLUSIVE:
      // Another spelling of the name is the same DOS file: taken.
      if (real != name) return EEXIST;
      flags |= O_EXCL;
      break;
  }
  int fd = open(real.c_str(), flags, permissions);
  if (fd < 0) return errno;
  dos_init(f, fd, true);
  return 0;
}

// Writes out what the buffer of a file being written holds. On an error the
// bytes not yet written stay at the front of the buffer, so a later try (the
// close) can still put them after those already in the file.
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
    off += int(n);
  }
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
  f->fd = -1;
  if (err && !f->error) f->error = err;
  int result = f->error;
  f->buf_len = f->buf_pos = 0;
  return result;
}

//------------------------------------------------------------------------
// Reading
//------------------------------------------------------------------------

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

//------------------------------------------------------------------------
// Writing
//------------------------------------------------------------------------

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
  for (std::string_view part : {a, b}) {
    for (size_t off = 0; off < part.size();) {
      ssize_t n = write(f->fd, part.data() + off, part.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        f->error = errno;
        return f->error;
      }
      off += size_t(n);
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

//------------------------------------------------------------------------
// Folder
//------------------------------------------------------------------------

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

int dos_list_into(std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  if (int err = dos_op()) return err;
  DIR* d = opendir(".");
  if (!d) return errno;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (!dos_name_matches(pattern, e->d_name)) continue;
    struct stat st;
    if (stat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names->push_back(e->d_name);
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return 0;
}

std::vector<std::string> dos_list(std::string_view pattern) {
  std::vector<std::string> names;
  dos_list_into(pattern, &names);
  return names;
}

int dos_delete(std::string_view name) {
  if (int err = dos_op()) return err;
  if (!dos_name_ok(name)) return ENOENT;
  if (unlink(dos_resolve(name).c_str()) != 0) return errno;
  return 0;
}

int64_t dos_free_bytes() {
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return -1;
  return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

//------------------------------------------------------------------------
// Replacing a file as a whole
//------------------------------------------------------------------------

static int dos_sync_dir(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return err;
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
  // and has a name of its own, so a stale one left by a crash is ignored.
  // It starts readable by its owner only, so the new contents are never
  // open to others while it is written.
  std::string temp;
  int fd = -1;
  if (int err = dos_op()) return err;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char tag[40];
    snprintf(tag, sizeof tag, ".%ld.%d.tmp", long(getpid()), int(clock() + attempt * 7919) & 0xFFFFFF);
    temp = dir + "." + base + tag;
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  struct stat old_st;
  int mode = permissions & 07777;
  if (keep_old && stat(real.c_str(), &old_st) == 0) {
    mode = int(old_st.st_mode & 07777);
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
    if (n < 0) err = errno;
    else off += size_t(n);
  }
  if (!err) err = dos_op();
  if (!err && fsync(fd) != 0) err = errno;
  if (!err) err = dos_op();
  if (close(fd) != 0 && !err) err = errno;
  if (!err) err = dos_op();
  if (!err && rename(temp.c_str(), real.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return err;
  }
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
