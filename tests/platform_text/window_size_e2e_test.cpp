// The terminal backend's size request at the start, on a pseudo-terminal of
// the test's own, so the bytes the program sends can be read and the
// window resized as a terminal that honours the request would do it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/pty_program.h"

namespace {

const std::string PROBE = TEXT_PROBE_PATH;
const std::string NOTICE = "80x25";  // part of the notice of a small window

struct PtyProbe : PtyProgram {
  bool start(const std::string& dir, int cols, int rows) {
    return PtyProgram::start({PROBE}, dir, {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL"}, cols, rows);
  }
  // The window made 80x25 once the probe waits for keys. A resize that
  // comes while the backend is still starting up can go unseen, so it is
  // made again (through another size) until the page shows.
  void enlarge() {
    for (int tries = 0; tries < 5 && out.find("ready") == std::string::npos; ++tries) {
      usleep(200 * 1000);
      if (tries > 0) resize(81, 26);
      resize(80, 25);
      read_until("ready", 0, 2000);
    }
  }
  ~PtyProbe() {
    if (pid > 0) {
      type("q");
      wait(5);  // a probe that does not end is killed by ~PtyProgram
    }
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
