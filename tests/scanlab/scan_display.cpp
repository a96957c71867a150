#include "scan_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::string shell_output(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string numbered(const char* prefix, long n, const char* suffix) {
  std::string s = prefix;
  s += std::to_string(n);
  s += suffix;
  return s;
}

int wait_child(pid_t pid, std::chrono::milliseconds limit) {
  int st = 0;
  bool ended = wait_for([&] { return waitpid(pid, &st, WNOHANG) == pid; }, limit);
  if (!ended) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

static void quiet_stdio() {
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
}

static bool exists(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0;
}

bool Xvfb::start() {
  for (int n = 200 + getpid() % 3000, tries = 0; tries < 50; ++n, ++tries) {
    if (exists(numbered("/tmp/.X", n, "-lock"))) continue;
    pid = fork();
    if (pid == 0) {
      quiet_stdio();
      std::string d = numbered(":", n);
      execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    display = n;
    std::string sock = numbered("/tmp/.X11-unix/X", n);
    wait_for([&] { return exists(sock) || waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(10));
    if (exists(sock)) return true;
    stop();  // the number was taken after all, or Xvfb failed
  }
  return false;
}

std::string Xvfb::env() const { return numbered("DISPLAY=:", display, " "); }

void Xvfb::stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

pid_t start_scanlab_on(const Xvfb& x, const char* binary, const char* dir) {
  pid_t lab = fork();
  if (lab == 0) {
    if (chdir(dir) != 0) _exit(127);
    quiet_stdio();
    setenv("DISPLAY", numbered(":", x.display).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    execl(binary, binary, (char*)nullptr);
    _exit(127);
  }
  return lab;
}

std::string find_scanlab_window(const Xvfb& x, std::chrono::milliseconds limit) {
  std::string id;
  wait_for([&] {
    id = shell_output(x.env() + "xdotool search --onlyvisible --name '^scanlab$' 2>/dev/null");
    return !id.empty();
  }, limit);
  if (id.find('\n') != std::string::npos) id = id.substr(0, id.find('\n'));
  return id;
}

long long process_cpu_ns(pid_t pid) {
  // schedstat's first field is the time on a CPU in ns; stat's utime and
  // stime (fields 14 and 15) in clock ticks are the fallback.
  std::ifstream sched(numbered("/proc/", pid, "/schedstat"));
  long long ns;
  if (sched >> ns) return ns;
  std::ifstream stat(numbered("/proc/", pid, "/stat"));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return (utime + stime) * (1000000000LL / sysconf(_SC_CLK_TCK));
}
