// The text screen model: two pages of 80x25 cells, colours, cursor, and the
// rows changed since a backend last drew them.
#include "platform/text/text_screen.h"

#include <cassert>
#include <cstring>

// Keeps the text screen in one static model that writers change and backends read back. Output
// goes through text_write_char to the page being written, advances the one shared cursor and marks
// the row dirty; a line break on row 24 or below scrolls. A backend asks text_row_dirty about the
// shown page, draws, then calls text_mark_drawn. Public functions take rows and columns from 1,
// while the arrays count from 0.
enum { TEXT_BLANK = ' ', TEXT_FG_DEFAULT = 7, TEXT_BG_DEFAULT = 0 };

struct TextPage {
  char ch[TEXT_ROWS][TEXT_COLS];  // CP866 bytes, kept apart so a row reads as one text
  uint8_t fg[TEXT_ROWS][TEXT_COLS];
  uint8_t bg[TEXT_ROWS][TEXT_COLS];
  // Kept for both pages, but read and cleared only for the shown one.
  bool dirty[TEXT_ROWS];
};

struct TextScreen {
  TextPage pages[TEXT_PAGES];
  uint8_t fg = TEXT_FG_DEFAULT, bg = TEXT_BG_DEFAULT;
  int row = 1, col = 1;  // cursor, from 1
  bool cursor_shown = true;
  int write_page = 0, shown_page = 0;
  int beeps = 0;
};

static TextScreen g_text;
static bool g_text_ready = false;

// Does not prepare the model itself, so callers run text_ensure first.
static TextPage& text_wpage() { return g_text.pages[g_text.write_page]; }

static void text_touch(int page, int row) {
  g_text.pages[page].dirty[row - 1] = true;
}

static void text_blank_row(int page, int row, uint8_t fg, uint8_t bg) {
  TextPage& p = g_text.pages[page];
  memset(p.ch[row - 1], TEXT_BLANK, TEXT_COLS);
  memset(p.fg[row - 1], fg, TEXT_COLS);
  memset(p.bg[row - 1], bg, TEXT_COLS);
  text_touch(page, row);
}

// Every row ends up dirty, so the first present after a reset draws the whole screen. The helpers
// used here must not call text_ensure: the ready flag is set last, and they would recurse.
void text_reset() {
  g_text = TextScreen{};
  for (int page = 0; page < TEXT_PAGES; ++page)
    for (int row = 1; row <= TEXT_ROWS; ++row) text_blank_row(page, row, TEXT_FG_DEFAULT, TEXT_BG_DEFAULT);
  g_text_ready = true;
}

// The model is usable before text_start (tests, dumps): it starts blank.
static void text_ensure() {
  if (!g_text_ready) text_reset();
}

void text_set_colour(int fg, int bg) {
  text_ensure();
  // Masking keeps each colour to one hex digit, as the dump needs: 23 becomes 7 here, and a
  // background of 9 becomes 1.
  g_text.fg = uint8_t(fg & 15);
  g_text.bg = uint8_t(bg & 7);
}
int text_fg() { text_ensure(); return g_text.fg; }
int text_bg() { text_ensure(); return g_text.bg; }

void text_locate(int row, int col, bool shown) {
  text_ensure();
  assert(row >= 1 && row <= TEXT_ROWS && col >= 1 && col <= TEXT_COLS);
  // The visibility is left unchanged too, not just the position.
  if (row < 1 || row > TEXT_ROWS || col < 1 || col > TEXT_COLS) return;  // release builds: ignored
  g_text.row = row;
  g_text.col = col;
  g_text.cursor_shown = shown;
}
void text_show_cursor(bool shown) { text_ensure(); g_text.cursor_shown = shown; }
int text_cursor_row() { text_ensure(); return g_text.row; }
int text_cursor_col() { text_ensure(); return g_text.col; }
bool text_cursor_shown() { text_ensure(); return g_text.cursor_shown; }

void text_scroll() {
  text_ensure();
  TextPage& p = text_wpage();
  const int n = TEXT_SCROLL_ROWS - 1;
  // The rows lie back to back, so one move shifts 23 rows of 80 bytes, 1840 in all. Source and
  // target overlap, which memmove allows and memcpy does not.
  memmove(p.ch[0], p.ch[1], size_t(n) * TEXT_COLS);
  memmove(p.fg[0], p.fg[1], size_t(n) * TEXT_COLS);
  memmove(p.bg[0], p.bg[1], size_t(n) * TEXT_COLS);
  for (int row = 1; row < TEXT_SCROLL_ROWS; ++row) text_touch(g_text.write_page, row);
  text_blank_row(g_text.write_page, TEXT_SCROLL_ROWS, g_text.fg, g_text.bg);
}

void text_newline() {
  text_ensure();
  g_text.col = 1;
  // From row 23 the cursor just steps to 24; from 24 or 25 it scrolls and ends on 24.
  if (g_text.row >= TEXT_SCROLL_ROWS) {
    text_scroll();
    g_text.row = TEXT_SCROLL_ROWS;
  } else {
    ++g_text.row;
  }
}

void text_write_char(uint8_t ch) {
  text_ensure();
  TextPage& p = text_wpage();
  int r = g_text.row - 1, c = g_text.col - 1;
  p.ch[r][c] = char(ch);
  p.fg[r][c] = g_text.fg;
  p.bg[r][c] = g_text.bg;
  // Must come before the cursor moves, while row still names the written row. A byte written at
  // (24, 80) then scrolls up to (23, 80), leaving the cursor at (24, 1).
  text_touch(g_text.write_page, g_text.row);
  if (g_text.col < TEXT_COLS) ++g_text.col;
  else text_newline();
}

void text_write(std::string_view bytes) {
  for (char c : bytes) text_write_char(uint8_t(c));
}

void text_print(std::string_view bytes) {
  text_ensure();
  // Counts the cursor's own column: at column 71 there is room for 10 bytes, so 11 start a new
  // row.
  int room = TEXT_COLS - g_text.col + 1;
  if (g_text.col != 1 && int(bytes.size()) > room) text_newline();
  text_write(bytes);
}

void text_clear() {
  text_ensure();
  // Row 25 is blanked as well, unlike in a scroll.
  for (int row = 1; row <= TEXT_ROWS; ++row) text_blank_row(g_text.write_page, row, g_text.fg, g_text.bg);
  g_text.row = 1;
  g_text.col = 1;
}

void text_set_pages(int write_page, int shown_page) {
  text_ensure();
  assert(write_page >= 0 && write_page < TEXT_PAGES && shown_page >= 0 && shown_page < TEXT_PAGES);
  g_text.write_page = write_page & 1;
  if (g_text.shown_page != (shown_page & 1)) {
    // Set before the marking, because text_mark_all_dirty works on whichever page is shown now.
    g_text.shown_page = shown_page & 1;
    text_mark_all_dirty();
  }
}
int text_write_page() { text_ensure(); return g_text.write_page; }
int text_shown_page() { text_ensure(); return g_text.shown_page; }

TextCell text_cell(int page, int row, int col) {
  text_ensure();
  assert(page >= 0 && page < TEXT_PAGES && row >= 1 && row <= TEXT_ROWS && col >= 1 && col <= TEXT_COLS);
  const TextPage& p = g_text.pages[page];
  return TextCell{uint8_t(p.ch[row - 1][col - 1]), p.fg[row - 1][col - 1], p.bg[row - 1][col - 1]};
}

std::string_view text_row_bytes(int page, int row) {
  text_ensure();
  assert(page >= 0 && page < TEXT_PAGES && row >= 1 && row <= TEXT_ROWS);
  // A view into the model, not a copy: later writes show through it, and no zero byte ends it.
  return std::string_view(g_text.pages[page].ch[row - 1], TEXT_COLS);
}

void text_set_cell(int page, int row, int col, TextCell cell) {
  text_ensure();
  assert(page >= 0 && page < TEXT_PAGES && row >= 1 && row <= TEXT_ROWS && col >= 1 && col <= TEXT_COLS);
  TextPage& p = g_text.pages[page];
  p.ch[row - 1][col - 1] = char(cell.ch);
  p.fg[row - 1][col - 1] = uint8_t(cell.fg & 15);
  p.bg[row - 1][col - 1] = uint8_t(cell.bg & 7);
  text_touch(page, row);
}

void text_beep() { text_ensure(); ++g_text.beeps; }
int text_beep_count() { text_ensure(); return g_text.beeps; }
void text_set_beep_count(int count) { text_ensure(); g_text.beeps = count; }

bool text_row_dirty(int row) {
  text_ensure();
  assert(row >= 1 && row <= TEXT_ROWS);
  return g_text.pages[g_text.shown_page].dirty[row - 1];
}

void text_mark_drawn(int row) {
  text_ensure();
  assert(row >= 1 && row <= TEXT_ROWS);
  g_text.pages[g_text.shown_page].dirty[row - 1] = false;
}

void text_mark_all_dirty() {
  text_ensure();
  for (int row = 1; row <= TEXT_ROWS; ++row) text_touch(g_text.shown_page, row);
}
