// A private Xvfb for window tests: start on a display number of its own,
// wait for clients, drive xdotool, take screenshots, stop.
#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/tmux_session.h"

enum { XVFB_READY_MS = 15000, XVFB_TRIES = 8 };

static void xvfb_nap_ms(int ms) {
  struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

XvfbDisplay::~XvfbDisplay() { xvfb_stop(this); }

bool have_tool(const char* name) {
  return run_command({"sh", "-c", std::string("command -v '") + name + "'"}) == 0;
}

bool xvfb_tools_found() {
  return have_tool("Xvfb") && have_tool("xdotool") && have_tool("import") && have_tool("xmodmap");
}

int xvfb_xdotool(const XvfbDisplay& x, const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv = {"env", "DISPLAY=" + x.name, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, out);
}

static bool xvfb_wait_for_clients(const XvfbDisplay& x) {
  for (int waited = 0; waited < XVFB_READY_MS; waited += 100) {
    if (xvfb_xdotool(x, {"getdisplaygeometry"}) == 0) return true;
    xvfb_nap_ms(100);
  }
  return false;
}

// Xvfb's keyboard has no Cyrillic letters. Without them xdotool types one
// by mapping it onto a spare key, pressing that key and mapping it back at
// once; a program that is not scheduled in between looks the key up after
// the mapping is gone and gets no letter at all. With the alphabet on keys
// of its own from the start (keycodes 220 to 255 give media keys no window
// test uses; 231, Cancel, stays), xdotool just presses the letter's key.
static bool xvfb_map_cyrillic(const XvfbDisplay& x) {
  static const char* const LETTERS[] = {
      "a", "be", "ve", "ghe", "de", "ie", "io", "zhe", "ze", "i", "shorti", "ka", "el", "em", "en", "o", "pe",
      "er", "es", "te", "u", "ef", "ha", "tse", "che", "sha", "shcha", "hardsign", "yeru", "softsign", "e", "yu", "ya"};
  std::vector<std::string> argv = {"env", "DISPLAY=" + x.name, "xmodmap"};
  int keycode = 220;
  for (const char* letter : LETTERS) {
    if (keycode == 231) ++keycode;
    std::string upper = letter;
    for (char& c : upper) c = char(c - 'a' + 'A');
    argv.push_back("-e");
    argv.push_back("keycode " + std::to_string(keycode++) + " = Cyrillic_" + letter + " Cyrillic_" + upper);
  }
  return run_command(argv) == 0;
}

static void xvfb_kill(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// One try on display :n. Xvfb writes the number to the pipe when it is
// ready, and closes the pipe unsaid when it cannot take the number.
static pid_t xvfb_try(int n, const char* screen) {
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
  // Xvfb writes the number and the newline in two writes, and ends at once
  // when the second finds the pipe closed: read on to the newline.
  char buf[32] = {};
  size_t got = 0;
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (pid > 0 && got < sizeof buf - 1 && !std::memchr(buf, '\n', got)) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    long left = XVFB_READY_MS - ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
    pollfd p{fds[0], POLLIN, 0};
    int ready = left > 0 ? poll(&p, 1, int(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    ssize_t r = ready == 1 ? read(fds[0], buf + got, sizeof buf - 1 - got) : -1;
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  close(fds[0]);
  if (std::memchr(buf, '\n', got) && std::atoi(buf) == n) return pid;
  xvfb_kill(pid);
  return -1;
}

// A number another test's server has just given up is never taken at once
// (each start moves on to the next), so that server's clean-up cannot
// remove the new one's socket.
bool xvfb_start(XvfbDisplay* x, const char* screen) {
  xvfb_stop(x);
  if (!have_tool("Xvfb")) return false;
  static int counter = 0;
  for (int attempt = 0; attempt < XVFB_TRIES; ++attempt) {
    int n = 1000 + int(getpid() % 3000) * 8 + (counter++ % 8);
    pid_t pid = xvfb_try(n, screen);
    if (pid <= 0) continue;
    x->pid = pid;
    x->number = n;
    x->name = ":" + std::to_string(n);
    if (xvfb_wait_for_clients(*x) && xvfb_map_cyrillic(*x)) return true;
    xvfb_stop(x);
  }
  return false;
}

void xvfb_stop(XvfbDisplay* x) {
  xvfb_kill(x->pid);
  x->pid = -1;
  x->number = -1;
  x->name.clear();
}

std::string xvfb_find_window(const XvfbDisplay& x, const std::string& name_regex, int timeout_seconds) {
  for (int waited = 0; waited <= timeout_seconds * 1000; waited += 100) {
    std::string out;
    xvfb_xdotool(x, {"search", "--onlyvisible", "--name", name_regex}, &out);
    size_t end = out.find('\n');
    if (end != 0 && !out.empty()) return out.substr(0, end);
    xvfb_nap_ms(100);
  }
  return "";
}

bool xvfb_screenshot(const XvfbDisplay& x, const std::string& window, const std::string& png_path) {
  return run_command({"env", "DISPLAY=" + x.name, "timeout", "20", "import", "-window", window, "png:" + png_path}) ==
         0;
}
