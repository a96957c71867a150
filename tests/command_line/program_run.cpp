#include "tests/command_line/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/child_run.h"

static void child_env() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
}

[[noreturn]] static void child_exec(const std::vector<std::string>& argv, const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& dir) {
  TempDir io;
  std::string out_path = io.file("out"), err_path = io.file("err");
  ProgramRun r;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    child_env();
    unsetenv("TERM");
    child_exec(argv, dir);
  }
  if (pid < 0) return r;
  r.status = wait_exit(pid, 20);
  if (r.status == -1) kill_child(pid);
  r.out = file_bytes(out_path);
  r.err = file_bytes(err_path);
  return r;
}

bool PtyProgram::start(const std::vector<std::string>& argv, const std::string& dir) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    child_env();
    setenv("TERM", "xterm-256color", 1);
    child_exec(argv, dir);
  }
  return true;
}

bool PtyProgram::read_until(const std::string& text, size_t from, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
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

int PtyProgram::wait(int timeout_seconds) {
  int st = wait_exit(pid, timeout_seconds);
  if (st != -1) pid = -1;
  return st;
}

PtyProgram::~PtyProgram() {
  if (pid > 0) kill_child(pid);
  if (master >= 0) close(master);
}
