// Helpers of tutor's tests: reading texts and colours back from the screen
// model, running tutor's main sequence on a key script in a child process.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"

#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "platform/text/text_scripted.h"
#include "tests/support/child_run.h"
#include "tests/support/dos_text.h"

// The bytes of page 0 from (row, col) on, len of them.
inline std::string screen_text(int row, int col, int len) {
  return std::string(text_row_bytes(0, row).substr(size_t(col - 1), size_t(len)));
}

// The text at (row, col) is `text` and every one of its cells is fg on bg.
inline ::testing::AssertionResult text_at(int row, int col, std::string_view text, int fg, int bg) {
  std::string shown = screen_text(row, col, int(text.size()));
  if (shown != text)
    return ::testing::AssertionFailure() << "row " << row << " col " << col << ": \"" << cp866_to_utf8(shown)
                                         << "\" instead of \"" << cp866_to_utf8(text) << "\"";
  for (int i = 0; i < int(text.size()); ++i) {
    TextCell c = text_cell(0, row, col + i);
    if (c.fg != fg || c.bg != bg)
      return ::testing::AssertionFailure() << "row " << row << " col " << col + i << ": colours " << int(c.fg)
                                           << " on " << int(c.bg) << " instead of " << fg << " on " << bg;
  }
  return ::testing::AssertionSuccess();
}

// In-process runs on a key script that the test never lets run out: the
// function under test returns before the script ends.
inline void start_script(const Script& s) {
  text_use_script(s, nullptr);
  std::string err;
  ASSERT_TRUE(text_start(&err)) << err;
}

// Runs fn() in a child inside dir on script s; the child's last screen is
// loaded into this process's model. Returns the child's exit status.
template <class F>
int run_scripted(const TempDir& dir, const Script& s, F&& fn, TextDump* dump = nullptr) {
  std::string dump_path = dir.path + ".dump";
  unlink(dump_path.c_str());
  int status = run_in_child(dir.path.c_str(), [&] {
    text_use_script(s, dump_path.c_str());
    std::string err;
    if (!text_start(&err)) text_exit(1);
    fn();
    text_exit(0);
  }, nullptr, 20);
  TextDump d{};
  bool loaded = text_load_dump(dump_path.c_str(), &d);
  EXPECT_TRUE(loaded) << "no screen dump from the child (status " << status << ")";
  unlink(dump_path.c_str());
  if (dump) *dump = d;
  return status;
}

// In-process tests that touch files: each runs inside a temporary folder of
// its own, and the file layer's fault counter and the clock start clean.
struct InTempFolder : ::testing::Test {
  TempDir dir;
  std::string old_cwd;
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd = buf;
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    dos_fault_reset();
  }
  void TearDown() override {
    dos_fault_reset();
    clock_override(nullptr);
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
  }
};
