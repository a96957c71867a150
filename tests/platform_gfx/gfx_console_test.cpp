// The console key wait on a real terminal (a pseudo-terminal): raw, no
// echo, one key per press, the terminal put back afterwards, also when a
// signal ends the program during the wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gfx/console.h"

namespace {

struct Pty : ::testing::Test {
  int master = -1;
  pid_t child = -1;
  std::string seen;

  // Runs body in a child whose standard input and output are the terminal.
  template <class F>
  void start(F body) {
    child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      body();
      std::fflush(stdout);
      _exit(0);
    }
  }
  static int count(const std::string& in, const std::string& text) {
    int n = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
    return n;
  }
  // Reads the terminal until text has been seen `times` times in all (or
  // 10 s have passed).
  bool read_until(const std::string& text, int times = 1) {
    for (int i = 0; i < 200 && count(seen, text) < times; ++i) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) == 1) {
        char buf[256];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) seen.append(buf, size_t(n));
      }
    }
    return count(seen, text) >= times;
  }
  // Waits until the child's wait has made the terminal raw (no echo).
  bool wait_raw() {
    termios t;
    for (int i = 0; i < 500; ++i) {
      if (tcgetattr(master, &t) == 0 && !(t.c_lflag & ECHO)) return true;
      usleep(10 * 1000);
    }
    return false;
  }
  void type(const char* bytes) { ASSERT_EQ(write(master, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes))); }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

void report_keys(int n) {
  for (int i = 0; i < n; ++i) {
    std::printf("waiting\n");
    std::fflush(stdout);
    Key k = console_wait_key();
    std::printf("[%02X %02X]\n", k.ch, k.scan);
  }
  termios t;
  tcgetattr(0, &t);
  std::printf("echo=%d canon=%d\n", (t.c_lflag & ECHO) != 0, (t.c_lflag & ICANON) != 0);
}

TEST_F(Pty, OneKeyRawWithoutEchoThenTheTerminalIsBack) {
  start([] { report_keys(3); });
  ASSERT_TRUE(read_until("waiting"));
  ASSERT_TRUE(wait_raw());
  type("Д");
  ASSERT_TRUE(read_until("waiting", 2)) << seen;
  ASSERT_TRUE(wait_raw());
  // A cursor key: Esc, and the rest of its sequence is not left for the next wait.
  type("\x1b[A");
  ASSERT_TRUE(read_until("waiting", 3)) << seen;
  ASSERT_TRUE(wait_raw());
  type("\r");
  ASSERT_TRUE(read_until("canon=")) << seen;
  EXPECT_NE(seen.find("[84 00]\r\nwaiting\r\n[1B 01]\r\nwaiting\r\n[0D 1C]\r\necho=1 canon=1"), std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("Д"), std::string::npos) << "echoed: " << seen;
}

TEST_F(Pty, ASignalDuringTheWaitLeavesTheTerminalAsItWas) {
  start([] { report_keys(1); });
  ASSERT_TRUE(read_until("waiting"));
  ASSERT_TRUE(wait_raw());  // the child is in the wait
  kill(child, SIGTERM);
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  child = -1;
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
  termios after;
  ASSERT_EQ(tcgetattr(master, &after), 0);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

}  // namespace
