// Blank rows, frames, the key-help lines, the key waits and the general
// error display.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/tutor_shell/screen_check.h"
#include "tutor/screen/screen_means.h"
#include "tutor/shell/topic_choice.h"

// Draws with the screen helpers on the text screen in the test's own process and reads back cells,
// colours and cursor. Each of those tests first calls start_script, which supplies the keys and
// the screen to draw on. Where Esc must end the program, the body runs through run_scripted
// instead, and the exit status is checked along with it. fill_row prepares a row whose column 80
// has colours of its own, so a helper that strays into that column shows up.
static void fill_row(int row, char ch) {
  text_locate(row, 1, false);
  for (int c = 1; c < TEXT_COLS; ++c) text_write_char(uint8_t(ch));
  text_set_cell(0, row, TEXT_COLS, TextCell{uint8_t(ch), 2, 5});
}

TEST(BlankRow, BlanksColumns1To79InCurrentColours) {
  start_script(Script{});
  text_set_colour(7, 0);
  fill_row(5, 'X');
  text_set_colour(11, 1);
  blank_row(5);
  // The blanks take 11 on 1, the colours set after the fill, so blank_row uses the colours current
  // at the call.
  EXPECT_TRUE(text_at(5, 1, std::string(79, ' '), 11, 1));
  TextCell last = text_cell(0, 5, 80);
  EXPECT_EQ(last.ch, 'X');  // column 80 untouched
  EXPECT_EQ(last.bg, 5);
  EXPECT_FALSE(text_cursor_shown());
  EXPECT_EQ(text_cursor_row(), 5);  // no wrap, no scroll
  // Row 25 is the last row, where a wrap past its end would scroll the screen. The Y row would
  // then move up to row 23, so finding Y still on row 24 proves that nothing scrolled.
  fill_row(24, 'Y');
  blank_row(25);
  EXPECT_EQ(text_cell(0, 24, 1).ch, 'Y');
}

TEST(DrawBox, FrameOnlyInsideUntouched) {
  start_script(Script{});
  text_set_colour(3, 0);
  // The fill reaches one row above and several below the box in 3 on 0, unlike the 7 on 1 of the
  // frame, so a cell that the box overwrites differs in colour as well as in character.
  for (int r = 1; r <= 12; ++r) fill_row(r, 'q');
  text_set_colour(7, 1);
  // The arguments are top row, left column, right column and bottom row. Between the corners at 20
  // and 59 lie 59 - 20 - 1 = 38 columns, the length of each horizontal line.
  draw_box(2, 20, 59, 7);
  EXPECT_TRUE(text_at(2, 20, "\xDA", 7, 1));
  EXPECT_TRUE(text_at(2, 21, std::string(38, '\xC4'), 7, 1));
  EXPECT_TRUE(text_at(2, 59, "\xBF", 7, 1));
  EXPECT_TRUE(text_at(7, 20, "\xC0", 7, 1));
  EXPECT_TRUE(text_at(7, 21, std::string(38, '\xC4'), 7, 1));
  EXPECT_TRUE(text_at(7, 59, "\xD9", 7, 1));
  for (int r = 3; r <= 6; ++r) {
    EXPECT_TRUE(text_at(r, 20, "\xB3", 7, 1)) << r;
    EXPECT_TRUE(text_at(r, 59, "\xB3", 7, 1)) << r;
    EXPECT_TRUE(text_at(r, 21, std::string(38, 'q'), 3, 0)) << r;  // inside
    EXPECT_TRUE(text_at(r, 19, "q", 3, 0)) << r;                   // outside
    EXPECT_TRUE(text_at(r, 60, "q", 3, 0)) << r;
  }
  EXPECT_FALSE(text_cursor_shown());
}

TEST(HelpLines, MainMenuAndTopicChoice) {
  start_script(Script{});
  menu_help_line();
  // The pieces must join without a gap: 2 arrows from column 12 end before 14, 30 characters lead
  // to 44, and 5 more to 49.
  EXPECT_TRUE(text_at(25, 12, "\x18\x19", 0, 7));
  EXPECT_TRUE(text_at(25, 14, cp866("-перемещения курсора по меню  "), 7, 0));
  EXPECT_TRUE(text_at(25, 44, cp866(" ВВОД"), 0, 7));
  EXPECT_TRUE(text_at(25, 49, cp866("-выбор пункта меню"), 7, 0));
  EXPECT_EQ(text_fg(), 14);
  EXPECT_EQ(text_bg(), 0);
  EXPECT_FALSE(text_cursor_shown());

  // Clears the menu's help line, so that its leftovers cannot pass for parts of the topic line,
  // which shares row 25.
  text_reset();
  topic_help_line();
  EXPECT_TRUE(text_at(24, 49, "   ", 0, 7));
  EXPECT_TRUE(text_at(25, 7, "\x18\x19", 0, 7));
  EXPECT_TRUE(text_at(25, 9, cp866("-перемещения курсора  "), 7, 0));
  EXPECT_TRUE(text_at(25, 31, cp866(" ВВОД"), 0, 7));
  EXPECT_TRUE(text_at(25, 36, cp866("-выбор темы   "), 7, 0));
  EXPECT_TRUE(text_at(25, 50, std::string("\x19") + cp866(" -дальше  ").str(), 7, 0));
  EXPECT_TRUE(text_at(25, 61, cp866("КЛЮЧ"), 0, 7));
  EXPECT_TRUE(text_at(25, 65, cp866("-выход"), 7, 0));
  EXPECT_EQ(text_fg(), 14);
  EXPECT_EQ(text_bg(), 0);
}

TEST(PutAt, LeavesColoursAndHidesCursor) {
  start_script(Script{});
  put_at(3, 70, 15, 4, "abc");
  EXPECT_TRUE(text_at(3, 70, "abc", 15, 4));
  EXPECT_EQ(text_fg(), 15);
  EXPECT_EQ(text_bg(), 4);
  EXPECT_FALSE(text_cursor_shown());
}

TEST(WaitKey, EveryKeyButEscReturnsIt) {
  Script s;
  script_ext(&s, SC_F1);
  script_text(&s, "a\r");
  script_ext(&s, SC_PGDN);
  start_script(s);
  EXPECT_TRUE(key_is_ext(wait_key(), SC_F1));
  EXPECT_EQ(wait_key().ch, 'a');
  EXPECT_EQ(wait_key().ch, KEY_ENTER);
  EXPECT_TRUE(key_is_ext(wait_key(), SC_PGDN));
}

TEST(WaitKey, EscEndsTheProgram) {
  TempDir dir;
  Script s;
  script_key(&s, key_char(KEY_ESC));
  script_text(&s, "x");
  int status = run_scripted(dir, s, [] {
    wait_key();
    // Status 3 marks a wait_key that returned. The spare x keeps a wait_key that skips Esc from
    // running out of script before it gets here.
    text_exit(3);  // not reached when Esc ends the program
  });
  EXPECT_EQ(status, 0);
}

TEST(PressAnyKey, TextAtTheCursorInCurrentColours) {
  Script s;
  script_text(&s, "x");
  start_script(s);
  text_set_colour(14, 0);
  text_locate(25, 18, true);
  press_any_key();
  EXPECT_TRUE(text_at(25, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0));
}

TEST(ErrorDisplay, NoticeAndPauseThenReturns) {
  Script s;
  script_ext(&s, SC_F2);  // a function key goes on as well
  start_script(s);
  // Neither the notice nor the prompt may pick up these colours: they are expected in 15 on 4 and
  // 14 on 0.
  text_set_colour(11, 1);
  error_display();
  EXPECT_TRUE(text_at(25, 25, cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** "), 15, 4));
  EXPECT_TRUE(text_at(13, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0));
  EXPECT_TRUE(text_cursor_shown());
}

// A failure of a named file: the notice names it and the cause, in the
// same place and colours; one too long for the row starts further left and
// cuts the name, never the cause.
TEST(ErrorDisplay, NamedFileNotices) {
  const std::string long_name(40, 'L');
  // At column 25 a notice may have 55 characters before it passes column 79. The ENOSPC case has
  // exactly 26 + 12 + 17 = 55 and so keeps its place. An error without a wording of its own shows
  // its symbol, as EMLINK does, and error 0 gives the general text without the name.
  struct Case {
    std::string name;
    int err;
    int col;
    std::string_view notice;
  } cases[] = {
      {"Katalog.alb", ENOENT, 25, cp866(" **** НЕТ ФАЙЛА Katalog.alb **** ")},
      {"POLE.alb", EACCES, 25, cp866(" **** НЕТ ДОСТУПА К ФАЙЛУ POLE.alb **** ")},
      {"OT093015.stu", ENOSPC, 25, cp866(" **** ДИСК ЗАПОЛНЕН: ФАЙЛ OT093015.stu НЕ ЗАПИСАН **** ")},
      {"GOS.ISP", EIO, 25, cp866(" **** ОШИБКА ДИСКА: ФАЙЛ GOS.ISP **** ")},
      {"GOS.ISP", EMLINK, 25, cp866(" **** ОШИБКА ФАЙЛА GOS.ISP (EMLINK) **** ")},
      {"X.alb", 0, 25, cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** ")},
      {long_name, EACCES, 8, ""},  // 72 characters: ends at column 79
  };
  // 26 characters before the name, 40 of name and 6 after make 72, so the notice has to start at
  // column 80 - 72 = 8.
  std::string long_notice = cp866(" **** НЕТ ДОСТУПА К ФАЙЛУ ").str() + long_name + cp866(" **** ").str();
  // The notice is only a view, so long_notice has to stay alive until the loop is done.
  cases[6].notice = long_notice;
  // Uncut, this notice would take 26 + 40 + 17 = 83 characters. Four letters of the name go,
  // leaving 36 and a total of 79, which fills columns 1 to 79.
  std::string cut = cp866(" **** ДИСК ЗАПОЛНЕН: ФАЙЛ ").str() + std::string(36, 'L') + cp866(" НЕ ЗАПИСАН **** ").str();
  for (const Case& c : cases) {
    Script s;
    script_text(&s, "z");
    start_script(s);
    error_display_file(c.name, c.err);
    EXPECT_TRUE(text_at(25, c.col, c.notice, 15, 4)) << c.name << " " << c.err;
    EXPECT_TRUE(text_at(13, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0));
  }
  EXPECT_EQ(file_failure_notice(long_name, ENOSPC), cut);
  EXPECT_EQ(cut.size(), 79u);
}

TEST(ErrorDisplay, EscThereEndsTheProgram) {
  TempDir dir;
  Script s;
  script_key(&s, key_char(KEY_ESC));
  TextDump d;
  int status = run_scripted(dir, s, [] {
    error_display();
    text_exit(3);
  }, &d);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(text_at(25, 25, cp866(" **** НЕОПОЗНАННАЯ ОШИБКА **** "), 15, 4));
}
