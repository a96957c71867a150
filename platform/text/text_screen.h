// The 80x25 colour text screen of tutor, as a plain model: two pages of
// cells (CP866 byte and colour pair), the current colour pair, the cursor and
// its visibility, the page shown and the page written to. Backends draw from
// it; tests read it back. Rows and columns count from 1.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/base/colours.h"

enum { TEXT_ROWS = 25, TEXT_COLS = 80, TEXT_PAGES = 2, TEXT_SCROLL_ROWS = 24 };

struct TextCell {
  uint8_t ch;
  uint8_t fg;  // 0-15
  uint8_t bg;  // 0-7
};

// 80x25 colour mode: both pages blank (7 on 0), page 0 shown and written,
// cursor at (1,1) shown, colours 7 on 0.
void text_reset();

// fg keeps its low four bits and bg its low three (a blink bit is dropped).
void text_set_colour(int fg, int bg);
int text_fg();
int text_bg();

// Moves the cursor; every positioning also says whether it is shown. Both
// pages share the one cursor. A place off the screen is a programmer error.
void text_locate(int row, int col, bool shown);
void text_show_cursor(bool shown);
int text_cursor_row();
int text_cursor_col();
bool text_cursor_shown();

// Writes bytes at the cursor in the current colours, every byte a glyph
// (control bytes included). After column 80 output goes on at column 1 of
// the next row; going on from row 24 or 25 scrolls rows 1-24 up and goes on
// at row 24. The move happens as soon as column 80 is written, as the PC
// did it: a byte written at (25, 80) scrolls rows 1-24 at once.
void text_write(std::string_view bytes);
void text_write_char(uint8_t ch);
// A line break: column 1 of the next row; on row 24 or 25 rows 1-24 scroll
// up by one and the output goes to row 24. Row 25 never scrolls.
void text_newline();
// Teletype print: a text that does not fit in the rest of the row (and the
// cursor is not in column 1) starts on the next row; a text longer than 80
// continues on the following rows.
void text_print(std::string_view bytes);
// Scrolls rows 1-24 up by one; row 24 is blanked in the current colours.
void text_scroll();
// Blanks the page written to in the current colours; cursor to (1,1).
void text_clear();

// Pages: which one is written to and which one is shown.
void text_set_pages(int write_page, int shown_page);
int text_write_page();
int text_shown_page();

TextCell text_cell(int page, int row, int col);
// The 80 CP866 bytes of a row of a page.
std::string_view text_row_bytes(int page, int row);  // all 80 bytes of a row

void text_beep();
int text_beep_count();

// Rows changed since the backend last drew them (for the page shown).
// Writing to the page not shown marks nothing; showing another page marks
// all its rows.
bool text_row_dirty(int row);
void text_mark_drawn(int row);
void text_mark_all_dirty();

// Backends and dumps: put a cell as it is (no cursor move, no wrap) and set
// the beep count, to load a saved screen.
void text_set_cell(int page, int row, int col, TextCell cell);
void text_set_beep_count(int count);
