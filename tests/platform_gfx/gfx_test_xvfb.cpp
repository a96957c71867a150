#include "tests/platform_gfx/gfx_test_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

pid_t gfx_test_start_xvfb(std::string* display, const char* screen) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    char fd[16];
    std::snprintf(fd, sizeof fd, "%d", fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char buf[32] = {};
  ssize_t n = pid > 0 && poll(&p, 1, 15000) == 1 ? read(fds[0], buf, sizeof buf - 1) : -1;
  close(fds[0]);
  if (n <= 0) {
    gfx_test_stop_xvfb(pid);
    return -1;
  }
  char name[32];
  std::snprintf(name, sizeof name, ":%d", std::atoi(buf));
  *display = name;
  return pid;
}

void gfx_test_stop_xvfb(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}
