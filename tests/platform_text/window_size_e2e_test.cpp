// The terminal backend's size request at the start, on a pseudo-terminal of
// the test's own, so the bytes the program sends can be read and the
// window resized as a terminal that honours the request would do it.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/child_run.h"

namespace {

const std::string PROBE = TEXT_PROBE_PATH;
const std::string NOTICE = "80x25";  // part of the notice of a small window

struct PtyProbe {
  int master = -1;
  pid_t pid = -1;
  std::string out;  // everything the probe wrote

  bool start(const std::string& dir, int cols, int rows) {
    winsize ws{};
    ws.ws_col = (unsigned short)cols;
    ws.ws_row = (unsigned short)rows;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      execl(PROBE.c_str(), PROBE.c_str(), (char*)nullptr);
      _exit(127);
    }
    return true;
  }
  // Reads until `text` has come; false after timeout_ms or at the end.
  bool read_until(const std::string& text, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.find(text) == std::string::npos) {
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
  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = (unsigned short)cols;
    ws.ws_row = (unsigned short)rows;
    ioctl(master, TIOCSWINSZ, &ws);  // the kernel tells the probe with SIGWINCH
  }
  // The window made 80x25 once the probe waits for keys. A resize that
  // comes while the backend is still starting up can go unseen, so it is
  // made again (through another size) until the page shows.
  void enlarge() {
    for (int tries = 0; tries < 5 && out.find("ready") == std::string::npos; ++tries) {
      usleep(200 * 1000);
      if (tries > 0) resize(81, 26);
      resize(80, 25);
      read_until("ready", 2000);
    }
  }
  ~PtyProbe() {
    if (pid > 0) {
      if (write(master, "q", 1) != 1 || wait_exit(pid, 5) == -1) kill_child(pid);
    }
    if (master >= 0) close(master);
  }
};

TEST(WindowSize, SmallTerminalIsAskedToGrowAndLargeOneIsNot) {
  struct Case {
    int cols, rows;
    const char* request;  // nullptr: none expected
  } cases[] = {
      {70, 20, "\033[8;25;80t"},
      {120, 20, "\033[8;25;120t"},  // the width that is enough stays
      {79, 40, "\033[8;40;80t"},
      {80, 25, nullptr},
      {100, 30, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PtyProbe p;
    ASSERT_TRUE(p.start(dir.path, c.cols, c.rows));
    if (c.request) {
      ASSERT_TRUE(p.read_until(c.request)) << c.cols << "x" << c.rows;
      // Not honoured: the notice comes after a short wait, and goes when
      // the window is made large enough.
      ASSERT_TRUE(p.read_until(NOTICE)) << c.cols << "x" << c.rows;
      EXPECT_EQ(p.out.find("ready"), std::string::npos);
      p.enlarge();
    } else {
      ASSERT_TRUE(p.read_until("ready")) << c.cols << "x" << c.rows;
      EXPECT_EQ(p.out.find("\033[8;"), std::string::npos) << c.cols << "x" << c.rows;
    }
    ASSERT_TRUE(p.read_until("ready")) << c.cols << "x" << c.rows << ": " << p.out;
  }
}

TEST(WindowSize, HonouredRequestShowsThePageWithoutTheNotice) {
  TempDir dir;
  PtyProbe p;
  ASSERT_TRUE(p.start(dir.path, 60, 20));
  ASSERT_TRUE(p.read_until("\033[8;25;80t"));
  p.resize(80, 25);  // as an xterm does on the request
  ASSERT_TRUE(p.read_until("ready"));
  EXPECT_EQ(p.out.find(NOTICE), std::string::npos);
}

}  // namespace
