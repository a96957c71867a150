// The multi-line editor's keys on its text buffer.
#include <gtest/gtest.h>

#include "tutor/authoring/edit_buffer.h"

namespace {

class Editor : public ::testing::Test {
 protected:
  EditBuffer b;
  void SetUp() override { edit_init(&b); }

  EditResult key(Key k) { return edit_key(&b, k); }
  EditResult ext(uint8_t scan) { return edit_key(&b, key_ext(scan)); }
  void type(std::string_view text) {
    for (char ch : text) ASSERT_NE(key(key_char(uint8_t(ch))), EDIT_BEEP);
  }
  // Lines 1..L each typed with its text, the cursor left on the last one.
  void make_lines(std::initializer_list<std::string_view> lines) {
    bool first = true;
    for (std::string_view l : lines) {
      if (!first) {
        b.col = 2;  // Enter away from column 1 opens the next line below
        ASSERT_NE(key(key_char(KEY_ENTER)), EDIT_BEEP);
      }
      first = false;
      type(l);
    }
  }
  std::string text(int line) { return edit_line_text(b, line); }
  void at(int row, int col) {
    b.row = row;
    b.col = col;
  }
};

TEST_F(Editor, TypedTextKeepsOneBlankAfterIt) {
  type("AB");
  EXPECT_EQ(b.line[0].end, 3);
  EXPECT_EQ(b.col, 3);
  EXPECT_EQ(text(1), "AB ");
  edit_init(&b);
  EXPECT_EQ(text(1), "");
}

TEST_F(Editor, EnterOpensALineBelowOrAtTheCursor) {
  make_lines({"one", "two", "three"});
  at(3, 5);
  EXPECT_EQ(key(key_char(KEY_ENTER)), EDIT_HOME_LINE);
  EXPECT_EQ(b.lines, 4);
  EXPECT_EQ(b.row, 4);
  EXPECT_EQ(b.col, 1);
  EXPECT_EQ(text(3), "three ");
  EXPECT_EQ(text(4), "");

  at(3, 1);
  key(key_char(KEY_ENTER));
  EXPECT_EQ(b.lines, 5);
  EXPECT_EQ(b.row, 3);
  EXPECT_EQ(text(3), "");
  EXPECT_EQ(text(4), "three ");
  EXPECT_EQ(text(2), "two ");
}

TEST_F(Editor, EnterWithTwentyThreeLinesBeepsAndChangesNothing) {
  for (int i = 1; i < EDIT_MAX_LINES; ++i) key(key_char(KEY_ENTER));
  ASSERT_EQ(b.lines, EDIT_MAX_LINES);
  at(10, 4);
  EditBuffer before = b;
  EXPECT_EQ(key(key_char(KEY_ENTER)), EDIT_BEEP);
  EXPECT_EQ(b.lines, EDIT_MAX_LINES);
  EXPECT_EQ(b.col, 4);
  EXPECT_EQ(memcmp(&before, &b, sizeof b), 0);
}

TEST_F(Editor, EraseInTheMiddleThenPasteTwoRowsLower) {
  make_lines({"l1", "l2", "l3", "l4", "l5"});
  at(2, 2);
  EXPECT_EQ(ext(SC_F1), EDIT_HOME_LINE);
  EXPECT_EQ(b.lines, 4);
  EXPECT_FALSE(b.slot);
  EXPECT_EQ(text(2), "l3 ");
  ext(SC_DOWN);
  ext(SC_DOWN);
  EXPECT_EQ(ext(SC_F2), EDIT_HOME_LINE);
  EXPECT_EQ(b.lines, 5);
  const char* want[] = {"l1 ", "l3 ", "l4 ", "l2 ", "l5 "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text(i + 1), want[i]) << i;
  // The clipboard keeps the line: a second paste inserts it again.
  ext(SC_F2);
  EXPECT_EQ(b.lines, 6);
  EXPECT_EQ(text(4), "l2 ");
  EXPECT_EQ(text(5), "l2 ");
}

TEST_F(Editor, EraseOnTheLastLineLeavesASlotThatPasteRefills) {
  make_lines({"a", "last"});
  ext(SC_F1);
  EXPECT_EQ(b.lines, 2);
  EXPECT_TRUE(b.slot);
  EXPECT_EQ(text(2), "");
  ext(SC_F2);
  EXPECT_EQ(b.lines, 2);
  EXPECT_EQ(text(2), "last ");
  EXPECT_FALSE(b.slot);
  // With the slot used up, the next paste inserts.
  ext(SC_F2);
  EXPECT_EQ(b.lines, 3);
}

TEST_F(Editor, PasteBeforeAnyEraseBeeps) {
  type("x");
  EXPECT_EQ(ext(SC_F2), EDIT_BEEP);
  EXPECT_EQ(b.lines, 1);
  EXPECT_EQ(b.col, 2);
}

TEST_F(Editor, PasteWithAFullTextOnlyReplacesLineTwentyThree) {
  type("c");
  ext(SC_F1);
  for (int i = 1; i < EDIT_MAX_LINES; ++i) key(key_char(KEY_ENTER));
  at(5, 1);
  EXPECT_EQ(ext(SC_F2), EDIT_BEEP);
  at(23, 1);
  EXPECT_EQ(ext(SC_F2), EDIT_HOME_LINE);
  EXPECT_EQ(text(23), "c ");
  EXPECT_EQ(b.lines, EDIT_MAX_LINES);
}

struct TabCase {
  int from, to, row;
};

TEST_F(Editor, TabStops) {
  make_lines({"", ""});
  const TabCase cases[] = {{1, 9, 1}, {7, 9, 1}, {8, 17, 1}, {16, 25, 1}, {71, 73, 1}, {72, 1, 2}};
  for (const TabCase& c : cases) {
    at(1, c.from);
    key(key_char(KEY_TAB));
    EXPECT_EQ(b.col, c.to) << "from " << c.from;
    EXPECT_EQ(b.row, c.row) << "from " << c.from;
  }
  at(2, 75);  // the last line: wraps to its own column 1
  key(key_char(KEY_TAB));
  EXPECT_EQ(b.row, 2);
  EXPECT_EQ(b.col, 1);
}

TEST_F(Editor, CharacterInColumn79IsStoredButNotCountedAndBeeps) {
  at(1, 79);
  EXPECT_EQ(key(key_char('Z')), EDIT_BEEP);
  EXPECT_EQ(b.line[0].cell[78], 'Z');
  EXPECT_EQ(b.col, 79);
  EXPECT_EQ(b.line[0].end, 0);
  EXPECT_EQ(text(1), "");
}

TEST_F(Editor, InsertBlankAndBackspace) {
  type("abcd");
  at(1, 2);
  EXPECT_EQ(ext(SC_INS), EDIT_DONE);
  EXPECT_EQ(text(1), "a bcd ");
  EXPECT_EQ(b.col, 2);
  at(1, 7);  // at or past E: nothing
  ext(SC_INS);
  EXPECT_EQ(text(1), "a bcd ");

  at(1, 4);
  EXPECT_EQ(key(key_char(KEY_BACKSPACE)), EDIT_DONE);
  EXPECT_EQ(text(1), "a cd ");
  EXPECT_EQ(b.col, 3);
  at(1, 1);  // column 1: nothing
  key(key_char(KEY_BACKSPACE));
  EXPECT_EQ(text(1), "a cd ");
}

// Tab past the end of the text and Backspace back to it: only blanks are
// taken out, and everything typed is still saved.
TEST_F(Editor, BackspacePastTheEndKeepsTheTypedText) {
  type("Hello");
  key(key_char(KEY_TAB));
  ASSERT_EQ(b.col, 9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(key(key_char(KEY_BACKSPACE)), EDIT_DONE);
  EXPECT_EQ(b.col, 6);
  EXPECT_EQ(text(1), "Hello ");
  // From the end itself Backspace takes the last character away.
  key(key_char(KEY_BACKSPACE));
  EXPECT_EQ(text(1), "Hell ");
  EXPECT_EQ(b.col, 5);
}

TEST_F(Editor, InsertOnAFullLineBeepsAndColumn80IsLost) {
  for (int i = 0; i < 78; ++i) type(std::string(1, char('0' + i % 10)));
  ASSERT_EQ(b.line[0].end, 79);
  at(1, 1);
  EXPECT_EQ(ext(SC_INS), EDIT_BEEP);
  // One short of full: the insert pushes the line right by one.
  at(1, 79);
  key(key_char(KEY_BACKSPACE));
  at(1, 78);
  key(key_char(KEY_BACKSPACE));
  ASSERT_EQ(b.line[0].end, 77);
  b.line[0].cell[79] = 'Q';  // column 80
  at(1, 1);
  ext(SC_INS);
  EXPECT_EQ(b.line[0].end, 78);
  EXPECT_EQ(b.line[0].cell[0], ' ');
  EXPECT_EQ(b.line[0].cell[1], '0');
  EXPECT_NE(b.line[0].cell[79], 'Q');
}

TEST_F(Editor, CursorMovesAndTheirEdges) {
  make_lines({"abc", "", "xy"});
  at(3, 1);
  ext(SC_LEFT);  // to line 2, which is empty: column 1
  EXPECT_EQ(b.row, 2);
  EXPECT_EQ(b.col, 1);
  ext(SC_LEFT);  // to line 1 at its E
  EXPECT_EQ(b.row, 1);
  EXPECT_EQ(b.col, 4);
  at(1, 1);
  ext(SC_LEFT);  // row 1 stays row 1, at its E
  EXPECT_EQ(b.row, 1);
  EXPECT_EQ(b.col, 4);
  ext(SC_UP);
  EXPECT_EQ(b.row, 1);
  at(3, 79);
  ext(SC_RIGHT);  // last line: its own column 1
  EXPECT_EQ(b.row, 3);
  EXPECT_EQ(b.col, 1);
  at(1, 79);
  ext(SC_RIGHT);
  EXPECT_EQ(b.row, 2);
  EXPECT_EQ(b.col, 1);
  at(3, 5);
  ext(SC_DOWN);
  EXPECT_EQ(b.row, 3);
  ext(SC_END);
  EXPECT_EQ(b.col, 3);
  EXPECT_EQ(ext(SC_HOME), EDIT_HOME_LINE);
  EXPECT_EQ(b.col, 1);
  at(2, 6);
  ext(SC_END);  // empty line: column 1
  EXPECT_EQ(b.col, 1);
}

TEST_F(Editor, OtherKeysBeepAndLineBreakingBytesAreRefused) {
  type("ab");
  for (int scan : {int(SC_PGDN), int(SC_PGUP), int(SC_DEL), 61}) EXPECT_EQ(ext(uint8_t(scan)), EDIT_BEEP) << scan;
  EXPECT_EQ(key(key_char(KEY_LF)), EDIT_BEEP);
  EXPECT_EQ(key(key_char(26)), EDIT_BEEP);
  EXPECT_EQ(text(1), "ab ");
  EXPECT_EQ(key(key_char(1)), EDIT_DONE);  // other control bytes are text
  EXPECT_EQ(key(key_char(KEY_ESC)), EDIT_ASK_SAVE);
}

}  // namespace
