/*
 * Drives the text screen model through its cursor calls and reads the result back as cells, cursor
 * position, colours and dirty rows. The model is state shared by the whole process, so the fixture
 * resets it before each test, and tests that loop over cases reset it again. Rows and columns
 * count from 1; rows 1-24 scroll, while row 25 stays in place. Small helpers turn rows and dirty
 * marks into strings, so one comparison covers a whole row or screen.
 */
#include "platform/text/text_screen.h"
#include "tests/support/screen_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextModel : public ::testing::Test {
 protected:
  void SetUp() override { text_reset(); }

  // Row text of the written page without trailing blanks.
  static std::string row(int r, int page = 0) {
    return without_trailing_blanks(text_row_bytes(page, r));
  }
  // Gives a test a clean start: dirty_rows() then lists just what changed after this call.
  static void clear_dirty() {
    for (int r = 1; r <= TEXT_ROWS; ++r) text_mark_drawn(r);
  }
  // The dirty rows in rising order, as "7,9,10", or an empty string when there are none.
  static std::string dirty_rows() {
    std::string s;
    for (int r = 1; r <= TEXT_ROWS; ++r)
      if (text_row_dirty(r)) s += (s.empty() ? "" : ",") + std::to_string(r);
    return s;
  }
  // Labels every row 1-24 with its number, "r1" ... "r24".
  static void label_rows() {
    // The labels show after a scroll which row went where. Row 25 is left out, since tests give it
    // text of their own.
    for (int r = 1; r <= 24; ++r) {
      text_locate(r, 1, false);
      text_write("r" + std::to_string(r));
    }
  }
};

TEST_F(TextModel, ResetIsBlankLightGreyOnBlackWithTheCursorHome) {
  // Something for the reset to undo: other colours, a written cell and a moved cursor.
  text_set_colour(14, 4);
  text_write("x");
  text_reset();
  // Samples columns 1, 14, 27 and so on to 79 in each row of each page.
  for (int page = 0; page < TEXT_PAGES; ++page)
    for (int r = 1; r <= TEXT_ROWS; ++r)
      for (int c = 1; c <= TEXT_COLS; c += 13) {
        TextCell cell = text_cell(page, r, c);
        ASSERT_EQ(cell.ch, ' ');
        ASSERT_EQ(cell.fg, 7);
        ASSERT_EQ(cell.bg, 0);
      }
  EXPECT_EQ(text_cursor_row(), 1);
  EXPECT_EQ(text_cursor_col(), 1);
  EXPECT_TRUE(text_cursor_shown());
  EXPECT_EQ(text_fg(), 7);
  EXPECT_EQ(text_bg(), 0);
  EXPECT_EQ(text_write_page(), 0);
  EXPECT_EQ(text_shown_page(), 0);
  EXPECT_EQ(text_beep_count(), 0);
}

TEST_F(TextModel, WritesEveryByteAsAGlyphInTheCurrentColours) {
  text_set_colour(15, 4);
  text_locate(25, 25, true);
  // The length is given because the bytes include a zero, at which a plain literal would end.
  text_write(std::string("\r\n\x07\x00\x1A", 5));
  EXPECT_EQ(text_cursor_row(), 25);
  EXPECT_EQ(text_cursor_col(), 30);
  const uint8_t want[] = {13, 10, 7, 0, 0x1A};
  for (int i = 0; i < 5; ++i) {
    TextCell c = text_cell(0, 25, 25 + i);
    EXPECT_EQ(c.ch, want[i]);
    EXPECT_EQ(c.fg, 15);
    EXPECT_EQ(c.bg, 4);
  }
  // The cells on both sides of the five bytes, columns 24 and 30, are untouched.
  EXPECT_EQ(text_cell(0, 25, 24).ch, ' ');
  EXPECT_EQ(text_cell(0, 25, 30).fg, 7);
}

TEST_F(TextModel, ColourKeepsItsLowBits) {
  // 30 keeps its low four bits, 14; 9 keeps its low three, 1.
  text_set_colour(16 + 14, 8 + 1);  // a blink bit and a bright background
  EXPECT_EQ(text_fg(), 14);
  EXPECT_EQ(text_bg(), 1);
}

TEST_F(TextModel, WrapAfterColumnEighty) {
  text_locate(3, 79, false);
  text_write("abcd");
  EXPECT_EQ(text_cell(0, 3, 79).ch, 'a');
  EXPECT_EQ(text_cell(0, 3, 80).ch, 'b');
  EXPECT_EQ(text_cell(0, 4, 1).ch, 'c');
  EXPECT_EQ(text_cell(0, 4, 2).ch, 'd');
  EXPECT_EQ(text_cursor_row(), 4);
  EXPECT_EQ(text_cursor_col(), 3);
  // Hidden by text_locate, and writing does not bring the cursor back.
  EXPECT_FALSE(text_cursor_shown());
}

TEST_F(TextModel, WritingColumnEightyOfRow24Or25ScrollsAtOnce) {
  for (int start_row : {24, 25}) {
    SCOPED_TRACE(start_row);
    text_reset();
    label_rows();
    text_locate(25, 1, false);
    text_write("input row");
    text_locate(start_row, 80, false);
    text_write("Z");
    EXPECT_EQ(row(1), "r2");
    // From row 24 the Z is written first and then moves up with its row: "r24", 76 blanks and Z in
    // column 80. From row 25 the Z stays there, yet rows 1-24 scroll all the same.
    EXPECT_EQ(row(23), start_row == 24 ? "r24" + std::string(76, ' ') + "Z" : "r24");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(text_cursor_row(), 24);
    EXPECT_EQ(text_cursor_col(), 1);
    // Row 25 never moves.
    EXPECT_EQ(row(25), start_row == 25 ? "input row" + std::string(70, ' ') + "Z" : "input row");
  }
}

TEST_F(TextModel, NewlineScrollsRows1To24Only) {
  label_rows();
  text_locate(25, 1, false);
  text_write("keys");
  text_set_colour(3, 1);
  // Away from the bottom a newline just moves the cursor to column 1 of the next row; nothing
  // scrolls.
  text_locate(10, 5, false);
  text_newline();
  EXPECT_EQ(text_cursor_row(), 11);
  EXPECT_EQ(text_cursor_col(), 1);
  EXPECT_EQ(row(1), "r1");

  text_locate(24, 40, false);
  text_newline();
  EXPECT_EQ(text_cursor_row(), 24);
  EXPECT_EQ(row(1), "r2");
  EXPECT_EQ(row(23), "r24");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(text_cell(0, 24, 1).bg, 1);  // blanked in the current colours
  EXPECT_EQ(text_cell(0, 24, 80).fg, 3);
  EXPECT_EQ(row(25), "keys");

  text_locate(25, 3, false);  // a break on row 25 moves the output to row 24
  text_newline();
  EXPECT_EQ(text_cursor_row(), 24);
  // The second scroll of this test, so the label that began on row 3 is now at the top.
  EXPECT_EQ(row(1), "r3");
  EXPECT_EQ(row(25), "keys");
}

TEST_F(TextModel, ScrollKeepsColoursOfTheMovedCells) {
  text_set_colour(11, 0);
  text_locate(2, 1, false);
  text_write("q");
  text_set_colour(7, 0);
  text_scroll();
  TextCell c = text_cell(0, 1, 1);
  EXPECT_EQ(c.ch, 'q');
  EXPECT_EQ(c.fg, 11);
  EXPECT_EQ(row(2), "");
}

struct PrintCase {
  const char* what;
  int col;            // cursor column before the print on row 5
  int length;         // bytes printed
  int first_row;      // where the text starts
  int first_col;
  int end_row, end_col;
};

// Text that would pass column 80 starts on a new row, unless the cursor is already in column 1.
// From column 61, 20 bytes end exactly at 80 and the cursor wraps to row 6; from 62 they would
// need column 81, so they start on row 6 and end before column 21. From column 5, 100 bytes fill
// row 6 and put 20 on row 7.
TEST_F(TextModel, PrintStartsANewRowWhenTheTextDoesNotFit) {
  const PrintCase cases[] = {
      {"fits", 10, 20, 5, 10, 5, 30},
      {"fits exactly up to column 80", 61, 20, 5, 61, 6, 1},
      {"one too many", 62, 20, 6, 1, 6, 21},
      {"column 1, longer than a row", 1, 100, 5, 1, 6, 21},
      {"not column 1, longer than a row", 5, 100, 6, 1, 7, 21},
      {"empty text at column 80", 80, 0, 5, 80, 5, 80},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.what);
    text_reset();
    text_locate(5, c.col, false);
    std::string text;
    for (int i = 0; i < c.length; ++i) text.push_back(char('A' + i % 26));
    text_print(text);
    // Empty text leaves no first letter to look for; only the cursor is checked.
    if (c.length) {
      EXPECT_EQ(text_cell(0, c.first_row, c.first_col).ch, 'A');
    }
    // The text moves down whole: no part of it may be left on row 5.
    if (c.first_row == 6) {
      EXPECT_EQ(row(5), "");
    }
    EXPECT_EQ(text_cursor_row(), c.end_row);
    EXPECT_EQ(text_cursor_col(), c.end_col);
  }
}

TEST_F(TextModel, PrintThatDoesNotFitOnRow24Scrolls) {
  label_rows();
  // Columns 70 to 80 hold 11 bytes and the text has 20, so a new row is needed, and below row 24
  // that means a scroll.
  text_locate(24, 70, false);
  text_print("twenty characters!!!");
  EXPECT_EQ(row(23), "r24");
  EXPECT_EQ(row(24), "twenty characters!!!");
  EXPECT_EQ(row(1), "r2");
}

TEST_F(TextModel, ClearBlanksTheWrittenPageInTheCurrentColours) {
  text_write("page0");
  // The first argument is the page written, the second the page shown: page 1 is filled and
  // cleared here while page 0 stays in view.
  text_set_pages(1, 0);
  text_write("page1");
  text_set_colour(15, 1);
  text_clear();
  EXPECT_EQ(row(1, 0), "page0");
  EXPECT_EQ(row(1, 1), "");
  EXPECT_EQ(text_cell(1, 25, 80).bg, 1);
  EXPECT_EQ(text_cell(1, 13, 40).fg, 15);
  EXPECT_EQ(text_cursor_row(), 1);
  EXPECT_EQ(text_cursor_col(), 1);
}

TEST_F(TextModel, TwoPagesKeepTheirOwnCells) {
  text_locate(3, 3, false);
  text_write("list");
  text_set_pages(1, 1);
  text_set_colour(15, 0);
  text_clear();
  for (int i = 0; i < 30; ++i) {
    text_write("line " + std::to_string(i));
    text_newline();
  }
  EXPECT_EQ(row(3, 0), "  list");
  EXPECT_EQ(row(23, 1), "line 29");
  text_set_pages(0, 0);
  EXPECT_EQ(row(3, 0), "  list");
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(row(r, 0), "") << r;
}

TEST_F(TextModel, DirtyRowsFollowTheShownPage) {
  clear_dirty();
  EXPECT_EQ(dirty_rows(), "");
  text_locate(7, 10, false);
  text_write("x");
  text_locate(9, 80, false);
  text_write("yz");  // wraps onto row 10
  EXPECT_EQ(dirty_rows(), "7,9,10");
  text_mark_drawn(9);
  EXPECT_EQ(dirty_rows(), "7,10");
  clear_dirty();

  text_locate(5, 5, true);  // the cursor alone changes no row
  EXPECT_EQ(dirty_rows(), "");

  text_set_pages(1, 0);  // writing the hidden page marks nothing shown
  text_write("hidden");
  EXPECT_EQ(dirty_rows(), "");
  // Showing another page makes all 25 rows dirty, since what is on the screen belongs to the old
  // page.
  text_set_pages(1, 1);
  EXPECT_EQ(dirty_rows(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25");
  clear_dirty();
  // Setting the same pages again marks nothing.
  text_set_pages(1, 1);
  EXPECT_EQ(dirty_rows(), "");

  // A scroll marks the rows it moves, 1 to 24, and not row 25.
  text_scroll();
  EXPECT_EQ(dirty_rows(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24");
  clear_dirty();
  text_mark_all_dirty();
  EXPECT_TRUE(text_row_dirty(25));
}

TEST_F(TextModel, BeepsAreCounted) {
  text_beep();
  text_beep();
  EXPECT_EQ(text_beep_count(), 2);
  // Replaces the count, 2 so far, instead of adding to it.
  text_set_beep_count(7);
  EXPECT_EQ(text_beep_count(), 7);
}

}  // namespace
