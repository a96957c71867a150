// The two line inputs: read_field (surname, answer, password, key string)
// and read_line (file names and numbers).
#include <gtest/gtest.h>

#include "tests/tutor_shell/screen_check.h"
#include "tutor/screen/line_input.h"
#include "tutor/screen/screen_means.h"

static Script keys(std::string_view utf8) {
  Script s;
  script_text(&s, utf8);
  return s;
}

struct FieldCase {
  const char* name;
  const char* typed;  // UTF-8; "\r" is Enter, "\b" Backspace
  int max;
  const char* value;  // UTF-8
};

TEST(ReadField, LimitsBackspaceAndControls) {
  const FieldCase cases[] = {
      {"plain", "abc\r", 6, "abc"},
      {"empty", "\r", 6, ""},
      {"full field ends on the next key", "abcdefg", 6, "abcdef"},
      {"backspace after max removes the last", "abcdef\b\r", 6, "abcde"},
      {"backspace on empty ignored", "\b\bab\r", 6, "ab"},
      {"cyrillic kept", "Иванов\r", 22, "Иванов"},
      {"tab and esc are characters", "a\t\x1b\r", 6, "a\t\x1b"},
      {"line feed not taken", "a\nb\r", 6, "ab"},
      {"line feed at max does not end it", "abcdef\n\b\r", 6, "abcde"},
      {"end-of-file byte not taken", "a\x1a" "b\r", 6, "ab"},
      {"end-of-file byte at max does not end it", "abcdef\x1a" "\b\r", 6, "abcde"},
  };
  for (const FieldCase& c : cases) {
    start_script(keys(c.typed));
    EXPECT_EQ(read_field(19, 40, c.max, false), utf8_to_cp866(c.value)) << c.name;
  }
}

TEST(ReadField, KeyAfterFullFieldIsDropped) {
  Script s = keys("abcdefgh");
  start_script(s);
  EXPECT_EQ(read_field(20, 42, 6, false), "abcdef");
  // "g" ended the field and is gone; "h" is the next key.
  EXPECT_EQ(text_read_key().ch, 'h');
}

TEST(ReadField, CursorAndFunctionKeysIgnored) {
  Script s;
  script_text(&s, "a");
  script_ext(&s, SC_LEFT);
  script_ext(&s, SC_F1);
  script_ext(&s, SC_DEL);
  script_text(&s, "b\r");
  start_script(s);
  EXPECT_EQ(read_field(19, 40, 6, false), "ab");
}

TEST(ReadField, EchoMaskAndErase) {
  Script s = keys("Ивx\b\r");
  start_script(s);
  text_set_colour(11, 0);
  std::string v = read_field(19, 40, 22, false);
  EXPECT_EQ(v, cp866("Ив").str());
  EXPECT_TRUE(text_at(19, 40, cp866("Ив"), 11, 0));
  EXPECT_EQ(text_cell(0, 19, 42).ch, ' ');  // the "x" taken back
  EXPECT_EQ(text_cursor_row(), 19);
  EXPECT_EQ(text_cursor_col(), 42);
  EXPECT_TRUE(text_cursor_shown());

  start_script(keys("secret\r"));
  text_set_colour(7, 0);
  EXPECT_EQ(read_field(20, 42, 6, true), "secret");
  EXPECT_TRUE(text_at(20, 42, "******", 7, 0));
}

// A field placed near the right edge ends before column 80: the echo never
// wraps to the next row or scrolls the screen, and Backspace erases the cell
// it echoed, wherever the field stands.
TEST(ReadField, FieldNearTheRightEdgeStaysOnItsRow) {
  struct EdgeCase {
    int row, col, max;
    const char* typed;
    const char* value;
  };
  const EdgeCase cases[] = {
      {19, 75, 22, "abcdefg\b\b\r", "abcde"},  // "f" ends the field at column 79
      {19, 75, 22, "abcde\b\r", "abcd"},
      {25, 70, 22, "0123456789xy\b\r", "0123456789"},
      {10, 80, 22, "a\r", ""},  // no room at all: the first key ends it
  };
  for (const EdgeCase& c : cases) {
    start_script(keys(c.typed));
    text_set_colour(7, 0);
    text_clear();
    text_locate(1, 1, false);
    text_write("top");
    std::string v = read_field(c.row, c.col, c.max, false);
    EXPECT_EQ(v, c.value) << c.row << "," << c.col << " " << c.typed;
    EXPECT_EQ(screen_text(1, 1, 3), "top") << "the screen scrolled";
    EXPECT_EQ(screen_text(c.row, 80, 1), " ") << "column 80 written";
    if (c.row < TEXT_ROWS) {
      EXPECT_EQ(screen_text(c.row + 1, 1, 80), std::string(80, ' ')) << "echo wrapped";
    }
    EXPECT_EQ(text_cursor_row(), c.row);
  }
  // Backspace at the edge erases the last echoed cell.
  start_script(keys("abcde\b\r"));
  text_clear();
  EXPECT_EQ(read_field(19, 75, 22, false), "abcd");
  EXPECT_EQ(screen_text(19, 75, 5), "abcd ");
}

struct LineCase {
  const char* name;
  const char* typed;
  const char* value;
};

TEST(ReadLine, ValueOfTheTypedLine) {
  const LineCase cases[] = {
      {"comma ends the value", "12,5\r", "12"},
      {"quoted keeps commas", "\"a,b c\",d\r", "a,b c"},
      {"unclosed quote runs to the end", "\"ab,c\r", "ab,c"},
      {"leading blanks skipped, blanks before comma kept", "  x ,y\r", "x "},
      {"cyrillic ignored", "ИaЯb\r", "ab"},
      {"backspace takes one back", "abc\bd\r", "abd"},
      {"esc takes all back", "abc\x1bxy\r", "xy"},
      {"control characters ignored", "a\tb\nc\r", "abc"},
  };
  for (const LineCase& c : cases) {
    start_script(keys(c.typed));
    text_locate(5, 10, true);
    EXPECT_EQ(read_line(), c.value) << c.name;
  }
}

TEST(ReadLine, LeftEraseOnScreenAndNextRow) {
  Script s = keys("abc");
  script_ext(&s, SC_LEFT);
  script_ext(&s, SC_HOME);  // other cursor keys do nothing
  script_text(&s, "\r");
  start_script(s);
  text_locate(5, 10, true);
  EXPECT_EQ(read_line(), "ab");
  EXPECT_EQ(screen_text(5, 10, 3), "ab ");
  EXPECT_EQ(text_cursor_row(), 6);
  EXPECT_EQ(text_cursor_col(), 1);
}

TEST(ReadLine, EscErasesEveryTypedCell) {
  start_script(keys("abcd\x1b\r"));
  text_locate(7, 3, true);
  EXPECT_EQ(read_line(), "");
  EXPECT_EQ(screen_text(7, 3, 4), "    ");
}

TEST(ReadLine, KeepsAt255Characters) {
  std::string typed(300, 'x');
  start_script(keys(typed + "\r"));
  text_locate(1, 1, true);
  EXPECT_EQ(read_line(), std::string(255, 'x'));
}

TEST(LineValue, Table) {
  EXPECT_EQ(line_value("\t  \"q\""), "q");
  EXPECT_EQ(line_value(""), "");
  EXPECT_EQ(line_value(",x"), "");
  EXPECT_EQ(line_value("LESSON.ALB"), "LESSON.ALB");
}
