// The text screen drawn cell by cell on the graphics surface: background bar,
// glyph in the foreground colour at its 8x8 size, then the glyph's rows
// spread over the cell's 16.
#include "tests/tutor_pictures/screen_picture.h"

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

static_assert(int(PICTURE_H) <= int(GFX_H) && int(PICTURE_W) == int(GFX_W), "the picture fits the graphics surface");

namespace {

enum { GLYPH_ROWS = 8 };

// Row v of the 8 rows drawn at the cell's top goes to rows 2v and 2v+1;
// working from the bottom up, no row is overwritten before it is read.
void double_rows(int x, int y) {
  for (int v = GLYPH_ROWS - 1; v >= 0; --v)
    for (int u = 0; u < PICTURE_CELL_W; ++u) {
      int c = gfx_get_pixel(x + u, y + v);
      gfx_put_pixel(x + u, y + 2 * v, c);
      gfx_put_pixel(x + u, y + 2 * v + 1, c);
    }
}

}  // namespace

void picture_draw(int page) {
  gfx_reset();
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 1);
  for (int row = 1; row <= TEXT_ROWS; ++row)
    for (int col = 1; col <= TEXT_COLS; ++col) {
      TextCell cell = text_cell(page, row, col);
      int x = (col - 1) * PICTURE_CELL_W, y = (row - 1) * PICTURE_CELL_H;
      gfx_set_fill_colour(cell.bg);
      gfx_bar(x, y, x + PICTURE_CELL_W - 1, y + PICTURE_CELL_H - 1);
      gfx_set_colour(cell.fg);
      char ch = char(cell.ch);
      gfx_text(x, y, std::string_view(&ch, 1));
      double_rows(x, y);
    }
  if (text_cursor_shown() && page == text_shown_page()) {
    TextCell under = text_cell(page, text_cursor_row(), text_cursor_col());
    int x = (text_cursor_col() - 1) * PICTURE_CELL_W, y = (text_cursor_row() - 1) * PICTURE_CELL_H;
    gfx_set_fill_colour(under.fg);
    gfx_bar(x, y + PICTURE_CURSOR_TOP, x + PICTURE_CELL_W - 1, y + PICTURE_CURSOR_BOTTOM);
  }
}

bool picture_write_png(const char* path) { return gfx_write_png_area(path, 0, 0, PICTURE_W, PICTURE_H, 1); }
