/*
 * Draws panels, text windows and small shapes through the gfx library, keeping one window table
 * and the text scale as shared state. register_window turns a pixel rectangle into a grid of
 * character cells, and cell_text later finds those cells by the window's index in the table. The
 * scale has to be set before a window is registered, because the cell size is fixed then.
 * bevel_panel and cell_text restore the colours they change; the small kit_ helpers do not.
 */
#include "scanlab/screen_kit.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

static WindowRegistry kit_windows;
static int kit_scale = 1;

static constexpr auto BLOCK = cp866("█");

void kit_set_text_scale(int scale) {
  assert(scale == 1 || scale == 2);
  kit_scale = scale;
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, scale);
}

void bevel_panel(int x, int y, int w, int h, int outline, int area, int band, int dx, int dy) {
  int old_colour = gfx_colour();
  int old_fill = gfx_fill_colour();
  gfx_set_fill_colour(band);
  // The band colour fills the whole rectangle and the area is painted over its middle, so the band
  // stays visible as a frame dx by dy thick.
  gfx_bar(x, y, x + w, y + h);
  gfx_set_fill_colour(area);
  gfx_bar(x + dx, y + dy, x + w - dx, y + h - dy);
  gfx_set_colour(outline);
  gfx_rectangle(x, y, x + w, y + h);
  gfx_rectangle(x + dx, y + dy, x + w - dx, y + h - dy);
  gfx_line(x + dx, y + dy, x, y);
  gfx_line(x + w - dx, y + dy, x + w, y);
  gfx_line(x + dx, y + h - dy, x, y + h);
  gfx_line(x + w - dx, y + h - dy, x + w, y + h);
  gfx_set_fill_colour(old_fill);
  gfx_set_colour(old_colour);
}

bool register_window(int x1, int y1, int x2, int y2, int outline, int band, int area,
                     int text_colour, int border) {
  if (kit_windows.count >= WINDOW_MAX) return false;
  // The inside of the border must be a real area.
  if (x1 + 2 * border >= x2 || y1 + 2 * border >= y2) return false;
  TextWindow& w = kit_windows.windows[kit_windows.count];
  // Text starts 6 pixels inside the border: x1 = 4 with border 5 gives left = 15.
  w.left = int16_t(x1 + border + 6);
  w.top = int16_t(y1 + border + 6);
  w.right = int16_t(x2 - border - 6);
  w.bottom = int16_t(y2 - border - 6);
  w.font = GFX_FONT_8X8;
  w.cell_w = uint8_t(8 * kit_scale);
  w.cell_h = uint8_t(8 * kit_scale + 1);
  w.text_colour = uint8_t(text_colour);
  w.back_colour = uint8_t(area);
  bevel_panel(x1, y1, x2 - x1, y2 - y1, outline, area, band, border, border);
  kit_windows.count++;
  return true;
}

const WindowRegistry& window_registry() { return kit_windows; }

// Old entries stay in the table but are out of range; the next window registered gets number 0
// again.
void window_registry_clear() { kit_windows.count = 0; }

void cell_text(int column, int row, std::string_view cp866_text, int window) {
  assert(window >= 0 && window < kit_windows.count);
  const TextWindow& w = kit_windows.windows[window];
  int old_colour = gfx_colour();
  int x = w.left + column * w.cell_w;
  int y = w.top + row * w.cell_h;
  gfx_set_colour(w.back_colour);
  // CP866 uses one byte per character, so size() is also the number of cells to clear.
  for (size_t i = 0; i < cp866_text.size(); ++i) gfx_text(x + int(i) * w.cell_w, y, BLOCK.view());
  gfx_set_colour(w.text_colour);
  gfx_text(x, y, cp866_text);
  gfx_set_colour(old_colour);
}

void kit_text(int x, int y, int colour, std::string_view cp866_text) {
  gfx_set_colour(colour);
  gfx_text(x, y, cp866_text);
}

void kit_blocks(int x, int y, int colour, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += BLOCK.view();
  kit_text(x, y, colour, s);
}

void kit_number(int x, int y, int colour, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  kit_text(x, y, colour, buf);
}

void kit_bar(int left, int top, int right, int bottom, int colour) {
  gfx_set_fill_colour(colour);
  gfx_bar(left, top, right, bottom);
}

void kit_rect(int left, int top, int right, int bottom, int colour) {
  gfx_set_colour(colour);
  gfx_rectangle(left, top, right, bottom);
}

void kit_line(int x1, int y1, int x2, int y2, int colour) {
  gfx_set_colour(colour);
  gfx_line(x1, y1, x2, y2);
}
