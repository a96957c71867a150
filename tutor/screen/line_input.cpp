// The two line inputs of tutor: read_line (file names and numbers, printable
// ASCII only) and read_field (a fixed field of at most max characters),
// with read_reply, its variant that only Enter ends.
#include "tutor/screen/line_input.h"

#include "platform/base/dosfile.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"

enum { READ_LINE_MAX = 255 };

std::string line_value(std::string_view typed) {
  size_t i = 0;
  while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t')) ++i;
  if (i < typed.size() && typed[i] == '"') {
    size_t end = typed.find('"', i + 1);
    return std::string(typed.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
  }
  size_t end = typed.find(',', i);
  return std::string(typed.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
}

// Cursor one cell back, a blank there, cursor back again. The typed line may
// have wrapped onto the next row, so column 1 steps back to column 80 above.
static void erase_last_cell() {
  int row = text_cursor_row(), col = text_cursor_col();
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = TEXT_COLS;
  }
  text_locate(row, col, true);
  text_write_char(' ');
  text_locate(row, col, true);
}

std::string read_line() {
  std::string typed;
  text_show_cursor(true);
  for (;;) {
    Key k = text_read_key();
    if (k.ch == KEY_ENTER) break;
    if (k.ch == KEY_BACKSPACE || key_is_ext(k, SC_LEFT)) {
      if (!typed.empty()) {
        typed.pop_back();
        erase_last_cell();
      }
    } else if (k.ch == KEY_ESC) {
      while (!typed.empty()) {
        typed.pop_back();
        erase_last_cell();
      }
    } else if (k.ch >= 32 && k.ch <= 126 && typed.size() < READ_LINE_MAX) {
      typed += char(k.ch);
      text_write_char(k.ch);
    }
  }
  text_newline();
  return line_value(typed);
}

// What a character typed into a full field does: end the field (read_field)
// or beep and be refused, so that only Enter ends it (read_reply).
enum FieldFull { FIELD_FULL_ENDS, FIELD_FULL_BEEPS };

static std::string field_input(int row, int column, int max, bool masked, FieldFull full) {
  // The field stays on its row and short of column 80: echo written there
  // would move the cursor to the next row (or scroll rows 1-24 from the two
  // bottom rows), and Backspace could no longer find the cell it erases.
  if (max > TEXT_COLS - column) max = TEXT_COLS - column;
  if (max < 0) max = 0;
  std::string s;
  int n = 0;
  text_locate(row, column, true);
  for (;;) {
    Key k = text_read_key();
    if (k.ch == 0) continue;  // cursor and function keys
    if (k.ch == KEY_BACKSPACE) {
      if (n == 0) continue;
      --n;
      text_locate(row, column + n, true);
      text_write_char(' ');
      text_locate(row, column + n, true);
      s.pop_back();
      continue;
    }
    if (k.ch == KEY_ENTER) return s;
    // A line feed would split the line this value is written to (the
    // results file keeps one surname or answer per line), and byte 26 ends a
    // text file for every reader, hiding the lines after it (the rest of the
    // answers and the grade); neither is taken.
    if (k.ch == KEY_LF || k.ch == DOS_EOF_BYTE) continue;
    if (n == max) {
      if (full == FIELD_FULL_ENDS) return s;
      text_beep();
      continue;
    }
    s += char(k.ch);
    ++n;
    text_write_char(masked ? '*' : k.ch);
  }
}

std::string read_field(int row, int column, int max, bool masked) {
  return field_input(row, column, max, masked, FIELD_FULL_ENDS);
}

std::string read_reply(int row, int column, int max) {
  return field_input(row, column, max, false, FIELD_FULL_BEEPS);
}
