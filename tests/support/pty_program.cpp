/*
 * Runs a program on a pseudo-terminal and talks to it through the master descriptor. start forks
 * the child; its output gathers in out only while read_until runs, and wait or the destructor ends
 * the child's life.
 */
#include "tests/support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/child_run.h"

bool PtyProgram::start(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env, int cols, int rows) {
  winsize ws{};
  ws.ws_col = (unsigned short)cols;
  ws.ws_row = (unsigned short)rows;
  pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    // A failed chdir or execv shows only as exit status 127, since start has already returned true
    // in the parent. _exit keeps the child from running the test's own exit handlers.
    if (chdir(dir.c_str()) != 0) _exit(127);
    apply_env(env);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return true;
}

bool PtyProgram::read_until(const std::string& text, size_t from, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Text already in out is found without reading; pass a later `from` to skip an earlier match.
  while (out.find(text, from) == std::string::npos) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, size_t(n));
  }
  return true;
}

void PtyProgram::type(const std::string& text) {
  if (write(master, text.data(), text.size()) != ssize_t(text.size())) return;
}

void PtyProgram::resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = (unsigned short)cols;
  ws.ws_row = (unsigned short)rows;
  ioctl(master, TIOCSWINSZ, &ws);
}

int PtyProgram::wait(int timeout_seconds) {
  int st = wait_exit(pid, timeout_seconds);
  // Forgets a reaped process, so the destructor cannot kill another one that was given its number.
  if (st != -1) pid = -1;
  return st;
}

PtyProgram::~PtyProgram() {
  if (pid > 0) kill_child(pid);
  if (master >= 0) close(master);
}
