// Temporary folders and child processes for the tests.
#include "tests/support/child_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

// An unset TMPDIR and an empty one both give /tmp.
static std::string tmp_root() {
  const char* t = getenv("TMPDIR");
  return (t && *t) ? std::string(t) : std::string("/tmp");
}

// True only when every byte was written and close succeeded, since close can report a late write
// error. A short write goes on from off: if 6 of 10 bytes went out, the next call asks for the
// other 4.
static bool write_whole(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += size_t(n);
  }
  return close(fd) == 0 && off == bytes.size();
}

// A read error part way returns false with the bytes read so far still in the string; file_bytes
// clears them.
static bool read_whole(const std::string& path, std::string* bytes) {
  bytes->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { close(fd); return false; }
    if (n == 0) break;
    bytes->append(buf, size_t(n));
  }
  close(fd);
  return true;
}

static void remove_tree(const std::string& path) {
  // lstat, so a symbolic link is itself unlinked and its target is left alone.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      // The names are gathered and the folder closed before recursing, so deep trees do not hold
      // one descriptor per level and no listing is read while its entries vanish.
      closedir(d);
      for (const std::string& n : names) remove_tree(path + "/" + n);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

TempDir::TempDir() {
  std::string tmpl = tmp_root() + "/course-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable copy ending in a null byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* made = mkdtemp(buf.data());
  assert(made && "mkdtemp failed");
  // Links in the temporary root are resolved, so path matches what a child started there reports
  // as its working directory.
  char* real = made ? realpath(made, nullptr) : nullptr;
  path = real ? real : (made ? made : "");
  free(real);
}

TempDir::~TempDir() {
  if (path.empty()) return;
  // A failure anywhere in the current test keeps the folder for inspection, even without keep.
  if (keep || ::testing::Test::HasFailure()) {
    fprintf(stderr, "kept the test folder %s\n", path.c_str());
    return;
  }
  remove_tree(path);
}

std::string TempDir::file(std::string_view name) const { return path + "/" + std::string(name); }

bool TempDir::write_file(std::string_view name, std::string_view bytes) const {
  return write_whole(file(name), bytes);
}

bool TempDir::read_file(std::string_view name, std::string* bytes) const {
  return read_whole(file(name), bytes);
}

bool TempDir::exists(std::string_view name) const {
  struct stat st;
  // With lstat a dangling symbolic link counts as existing.
  return lstat(file(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir gives no fixed order; sorting lets tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

bool TempDir::copy_files_from(const char* source_dir) const {
  DIR* d = opendir(source_dir);
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string src = std::string(source_dir) + "/" + e->d_name;
    struct stat st;
    // stat follows links, so a link to a regular file is copied as a file; subfolders, "." and
    // ".." are skipped.
    if (stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string bytes;
    // ok stands last so that one failed copy is remembered but the remaining files are still
    // tried.
    ok = read_whole(src, &bytes) && write_whole(file(e->d_name), bytes) && ok;
  }
  closedir(d);
  return ok;
}

// An unreadable file and an empty one both give an empty string.
std::string file_bytes(const std::string& path) {
  std::string bytes;
  if (!read_whole(path, &bytes)) bytes.clear();
  return bytes;
}

// The count includes ".", ".." and the descriptor opendir itself holds, so compare two counts
// rather than reading one as exact.
int open_fd_count() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::string source_path(std::string_view relative) {
  return std::string(PROJECT_SOURCE_ROOT) + "/" + std::string(relative);
}

// Gives the exit code, or the signal number negated: a child killed at the timeout gives -9.
// Output goes through a file, not a pipe, so a child that prints a lot cannot block while the
// parent only polls.
int run_in_child(const char* dir, void (*body)(void*), void* arg, std::string* output,
                 int timeout_seconds) {
  std::string out_path;
  int out_fd = -1;
  if (output) {
    std::string tmpl = tmp_root() + "/course-child-out-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    out_fd = mkstemp(buf.data());
    if (out_fd < 0) return -1;
    out_path = buf.data();
  }
  // Text still buffered at the fork would be copied into the child and flushed a second time, into
  // the captured output.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    if (out_fd >= 0) { close(out_fd); unlink(out_path.c_str()); }
    return -1;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int sink = out_fd >= 0 ? out_fd : open("/dev/null", O_WRONLY);
    if (in >= 0) dup2(in, 0);
    if (sink >= 0) { dup2(sink, 1); dup2(sink, 2); }
    if (chdir(dir) != 0) _exit(127);
    body(arg);
    // exit, not _exit, so that what body printed through stdio is flushed. A body that returns
    // counts as status 0; another status needs its own exit call.
    exit(0);
  }
  if (out_fd >= 0) close(out_fd);
  int status = 0;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) { status = 0; break; }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= timeout_seconds) {
      kill(pid, SIGKILL);
      // This blocking wait reaps the killed child and fills in status for the decoding below.
      waitpid(pid, &status, 0);
      break;
    }
    struct timespec nap = {0, 2 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
  if (output) {
    read_whole(out_path, output);
    unlink(out_path.c_str());
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

// At the timeout the child is left running and unreaped; the caller follows up with kill_child, as
// run_to_end does.
int wait_exit(pid_t pid, double seconds) {
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 10.9 s to 12.1 s is 2 - 0.8 = 1.2 s.
    if (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) * 1e-9 >= seconds) return -1;
    struct timespec nap = {0, 20 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
}

void kill_child(pid_t pid) {
  // kill with 0 or -1 would signal a whole group or every process it may reach, and a failed fork
  // hands over -1.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// "A=b=c" sets A to "b=c", "A=" sets it empty, and a bare "A" removes it.
void apply_env(const std::vector<std::string>& env) {
  for (const std::string& e : env) {
    size_t eq = e.find('=');
    if (eq == std::string::npos) unsetenv(e.c_str());
    else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

// Returns at once; the caller must reap the child. Status 126 means the folder could not be
// entered, 127 that the program could not be started.
pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& out_path, const std::string& dir) {
  assert(!argv.empty());
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Done before out_path is opened, so a relative out_path lies in dir.
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  // Set before execvp, so a PATH given in env decides where the program is found.
  apply_env(env);
  int in = open("/dev/null", O_RDONLY);
  int out = out_path.empty() ? open("/dev/null", O_WRONLY) : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

RunOutcome run_to_end(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir, double seconds) {
  TempDir out_dir;
  std::string out = out_dir.file("out.txt");
  pid_t pid = spawn_program(argv, env, out, dir);
  int status = wait_exit(pid, seconds);
  if (status == -1) kill_child(pid);
  // The output is read before out_dir is destroyed, so a child killed at the timeout still yields
  // what it had written.
  return RunOutcome{status, file_bytes(out)};
}
