// The scripted backend in a child process: keys in, screen dump out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "platform/text/text_scripted.h"
#include "tests/support/child_run.h"
#include "tests/support/screen_rows.h"

namespace {

// A tiny program: echoes typed characters on row 2 in yellow, shows the
// scan code of each extended key on row 3, the clock's hour:minute on row 4
// after every key, beeps on Tab, and ends with status 3 on Esc.
void echo_program() {
  text_set_colour(14, 0);
  text_locate(1, 1, false);
  text_write(cp866("Ввод:"));
  text_locate(2, 1, true);
  int ext_col = 1;
  for (;;) {
    Key k = text_read_key();
    int r = text_cursor_row(), c = text_cursor_col();
    char clock_text[16];
    TimeOfDay t = clock_now();
    snprintf(clock_text, sizeof clock_text, "%02d:%02d", t.hour, t.minute);
    text_locate(4, 1, false);
    text_write(clock_text);
    if (k.ch == 0) {
      char buf[8];
      snprintf(buf, sizeof buf, "%d ", k.scan);
      text_locate(3, ext_col, false);
      text_write(buf);
      ext_col = text_cursor_col();
      text_locate(r, c, true);
      continue;
    }
    text_locate(r, c, true);
    if (k.ch == KEY_ESC) text_exit(3);
    if (k.ch == KEY_TAB) text_beep();
    if (k.scan != 0) text_write("!");  // a character key must not carry a scan code here
    text_write_char(k.ch);
  }
}

std::string row_text(int page, int row) {
  return without_trailing_blanks(text_row_bytes(page, row));
}

class Scripted : public ::testing::Test {
 protected:
  TempDir dir, out;
  std::string dump = out.file("screen.dump");

  // Runs body on the script in a child; its dump lands in `dump`.
  template <class F>
  int run(const Script& s, F body) {
    return run_in_child(dir.path.c_str(), [&] {
      text_use_script(s, dump.c_str());
      std::string err;
      if (!text_start(&err)) text_exit(99);
      body();
    });
  }
  int run(const Script& s) { return run(s, echo_program); }
};

TEST_F(Scripted, KeysReachTheProgramAndTheEndOfTheScriptEndsTheRun) {
  Script s;
  script_clock(&s, 9, 5, 0);
  script_text(&s, "Жук");
  script_ext(&s, SC_DOWN);
  script_clock(&s, 10, 30, 0);
  script_text(&s, "\t");
  script_ext(&s, SC_F2);
  ASSERT_EQ(run(s), PLATFORM_EXIT_SCRIPT_END);

  TextDump d;
  ASSERT_TRUE(text_load_dump(dump.c_str(), &d));
  EXPECT_EQ(d.exit_status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(d.beeps, 1);
  EXPECT_EQ(text_beep_count(), 1);
  EXPECT_EQ(row_text(0, 1), cp866("Ввод:").str());
  EXPECT_EQ(row_text(0, 2), cp866("Жук").str() + "\t");
  EXPECT_EQ(row_text(0, 3), "80 60");
  EXPECT_EQ(row_text(0, 4), "10:30");  // the second clock step came before Tab
  TextCell c = text_cell(0, 2, 1);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 0);
  EXPECT_EQ(text_cursor_row(), 2);
  EXPECT_EQ(text_cursor_col(), 5);
  EXPECT_TRUE(text_cursor_shown());
}

TEST_F(Scripted, ExitStatusAndDrawnRowsAreRecorded) {
  Script s;
  script_text(&s, "ab\x1b");
  ASSERT_EQ(run(s), 3);
  TextDump d;
  ASSERT_TRUE(text_load_dump(dump.c_str(), &d));
  EXPECT_EQ(d.exit_status, 3);
  EXPECT_EQ(d.beeps, 0);
  // First key wait: the whole screen; then rows 2 and 4 for each key.
  std::string all;
  for (int r = 1; r <= TEXT_ROWS; ++r) all += (r > 1 ? "," : "") + std::to_string(r);
  EXPECT_EQ(d.drawn_rows, all + ";2,4;2,4;4");
  EXPECT_EQ(d.draw_count, 25 + 2 + 2 + 1);
  EXPECT_EQ(row_text(0, 2), "ab");
}

TEST_F(Scripted, SecondPageAndCursorStateSurviveTheDump) {
  Script s;
  int status = run(s, [] {
    text_set_pages(1, 1);
    text_set_colour(15, 4);
    text_locate(25, 80, false);
    text_write_char(0xFF);
    text_set_colour(3, 1);
    text_locate(7, 9, false);
    text_exit(0);
  });
  ASSERT_EQ(status, 0);
  TextDump d;
  ASSERT_TRUE(text_load_dump(dump.c_str(), &d));
  EXPECT_EQ(text_write_page(), 1);
  EXPECT_EQ(text_shown_page(), 1);
  TextCell c = text_cell(1, 25, 80);
  EXPECT_EQ(c.ch, 0xFF);
  EXPECT_EQ(c.fg, 15);
  EXPECT_EQ(c.bg, 4);
  EXPECT_EQ(row_text(1, 23), "");  // writing (25,80) scrolled rows 1-24 only
  EXPECT_EQ(text_cell(0, 25, 80).ch, ' ');
  EXPECT_EQ(text_fg(), 3);
  EXPECT_EQ(text_bg(), 1);
  EXPECT_EQ(text_cursor_row(), 7);
  EXPECT_EQ(text_cursor_col(), 9);
  EXPECT_FALSE(text_cursor_shown());
}

TEST_F(Scripted, PollingAfterTheScriptEndsTheRunToo) {
  Script s;
  script_text(&s, "x");
  int status = run(s, [] {
    int polls = 0;
    for (;;) {
      if (text_key_waiting()) text_write_char(text_read_key().ch);
      if (++polls > 1000) text_exit(98);  // the script's end must stop this loop first
    }
  });
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
  TextDump d;
  ASSERT_TRUE(text_load_dump(dump.c_str(), &d));
  EXPECT_EQ(text_cell(0, 1, 1).ch, 'x');
}

TEST(ScriptedDump, MissingOrDamagedDumpIsRefused) {
  TempDir dir;
  TextDump d;
  EXPECT_FALSE(text_load_dump(dir.file("none").c_str(), &d));
  ASSERT_TRUE(dir.write_file("bad", "text-dump 1\nexit 0\nbeeps 0\n"));
  EXPECT_FALSE(text_load_dump(dir.file("bad").c_str(), &d));
  std::string header = "text-dump 1\nexit 0\nbeeps 0\ndraws 0\ndrawn -\ncursor 1 1 1\ncolour 7 0\npages 0 0\n";
  std::string page_line(240, '0');
  std::string short_page;
  for (int i = 0; i < 25; ++i) short_page += page_line + "\n";
  ASSERT_TRUE(dir.write_file("short", header + short_page));
  EXPECT_FALSE(text_load_dump(dir.file("short").c_str(), &d));
  ASSERT_TRUE(dir.write_file("off", "text-dump 1\nexit 0\nbeeps 0\ndraws 0\ndrawn -\ncursor 26 1 1\ncolour 7 0\npages 0 0\n"));
  EXPECT_FALSE(text_load_dump(dir.file("off").c_str(), &d));
}

}  // namespace
