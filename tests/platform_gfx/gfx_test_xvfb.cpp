#include "tests/platform_gfx/gfx_test_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Xvfb may say it is ready a moment before a client can connect on a busy
// machine; a first client that is turned away would fail its test.
static bool gfx_test_wait_for_clients(int n) {
  char cmd[96];
  std::snprintf(cmd, sizeof cmd, "DISPLAY=:%d xdotool getdisplaygeometry >/dev/null 2>&1", n);
  for (int i = 0; i < 100; ++i) {
    if (std::system(cmd) == 0) return true;
    usleep(100 * 1000);
  }
  return false;
}

// One try on display :n; Xvfb tells through the pipe when it is ready, and
// closes it unsaid when it cannot take the number.
static pid_t gfx_test_try_xvfb(int n, const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    char fd[16], display[16];
    std::snprintf(fd, sizeof fd, "%d", fds[1]);
    std::snprintf(display, sizeof display, ":%d", n);
    execlp("Xvfb", "Xvfb", display, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char buf[32] = {};
  ssize_t got = pid > 0 && poll(&p, 1, 15000) == 1 ? read(fds[0], buf, sizeof buf - 1) : -1;
  close(fds[0]);
  if (got > 0 && std::atoi(buf) == n && gfx_test_wait_for_clients(n)) return pid;
  gfx_test_stop_xvfb(pid);
  return -1;
}

// Display numbers come from the pid, and each start in a process takes the
// next one: a number another test's server has just given up is never
// taken at once, so its server's clean-up cannot remove the new socket.
pid_t gfx_test_start_xvfb(std::string* display, const char* screen) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return -1;
  static int counter = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int n = 1000 + int(getpid() % 3000) * 8 + (counter++ % 8);
    pid_t pid = gfx_test_try_xvfb(n, screen);
    if (pid > 0) {
      char name[16];
      std::snprintf(name, sizeof name, ":%d", n);
      *display = name;
      return pid;
    }
  }
  return -1;
}

void gfx_test_stop_xvfb(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}
