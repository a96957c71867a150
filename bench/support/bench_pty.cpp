/*
 * Runs a child on its own pseudo-terminal, types to it and gathers what it prints. Output is taken
 * in by bench_pty_read, which appends it to the buffer that the text search scans. A run finishes
 * with bench_pty_end, because waiting for the exit leaves the descriptor open.
 */
#include "bench/support/bench_pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "bench/support/bench_proc.h"

bool bench_pty_spawn(BenchPty* t, const char* const* argv, const std::string& folder, int cols, int rows) {
  winsize ws = {};
  ws.ws_row = (unsigned short)rows;
  ws.ws_col = (unsigned short)cols;
  t->out.clear();
  t->pid = forkpty(&t->fd, nullptr, nullptr, &ws);
  if (t->pid < 0) return false;
  if (t->pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  return true;
}

long bench_pty_read(BenchPty* t, int timeout_ms) {
  char buf[8192];
  pollfd p = {t->fd, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r < 0 && errno == EINTR) return 0;
  if (r <= 0) return r < 0 ? -1 : 0;
  ssize_t n = read(t->fd, buf, sizeof buf);
  // On Linux this read fails once the child's side is closed, so -1 also marks the end of output,
  // while 0 means only silence.
  if (n <= 0) return -1;
  t->out.append(buf, size_t(n));
  return long(n);
}

bool bench_pty_wait_for(BenchPty* t, const char* text, int timeout_ms) {
  double end = bench_now_s() + timeout_ms / 1000.0;
  while (t->out.find(text) == std::string::npos) {
    if (bench_now_s() > end) return false;
    if (bench_pty_read(t, 10) < 0) return false;
  }
  return true;
}

long bench_pty_drain(BenchPty* t, int quiet_ms) {
  long total = 0;
  for (;;) {
    // The quiet time restarts with each chunk: at 50 ms, output every 40 ms keeps the loop going.
    long n = bench_pty_read(t, quiet_ms);
    if (n <= 0) return total;
    total += n;
  }
}

bool bench_pty_type(BenchPty* t, const char* bytes, size_t count) {
  return write(t->fd, bytes, count) == ssize_t(count);
}

void bench_pty_wait_exit(BenchPty* t) {
  int status = 0;
  // Output is still read here, since a child blocked on a full terminal would never exit.
  while (t->pid > 0 && waitpid(t->pid, &status, WNOHANG) == 0)
    if (bench_pty_read(t, 1) < 0) {
      waitpid(t->pid, &status, 0);
      break;
    }
  t->pid = -1;
}

void bench_pty_end(BenchPty* t) {
  // A pid of -1 marks a child already reaped, whose old number may belong to another process.
  if (t->pid > 0) {
    kill(t->pid, SIGKILL);
    waitpid(t->pid, nullptr, 0);
  }
  if (t->fd >= 0) close(t->fd);
  t->pid = -1;
  t->fd = -1;
}
