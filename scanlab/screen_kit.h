// The screen kit of the scanning laboratory: bevelled panels, windows with a
// character grid registered in one table, text written into their cells,
// and small drawing helpers. All colours are palette indices 0-15.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/base/colours.h"

enum { WINDOW_MAX = 255 };

struct TextWindow {
  int16_t left, top, right, bottom;  // text area, pixels
  uint8_t font;                      // text style in force at registration
  uint8_t cell_w, cell_h;            // 8 x scale, 8 x scale + 1
  uint8_t text_colour, back_colour;
};

struct WindowRegistry {
  TextWindow windows[WINDOW_MAX];
  int count;
};

// The 8x8 font at scale 1 or 2; the kit remembers the scale in force,
// which windows take their cell size from.
void kit_set_text_scale(int scale);

void bevel_panel(int x, int y, int w, int h, int outline, int area, int band, int dx, int dy);
// Registers and draws a window; false (and nothing drawn) when the table is
// full or the rectangle has no room inside its border.
bool register_window(int x1, int y1, int x2, int y2, int outline, int band, int area,
                     int text_colour, int border);
const WindowRegistry& window_registry();
void window_registry_clear();
// Text into the window's cells: each cell is cleared to the window's
// background first, so spaces clear cells.
void cell_text(int column, int row, std::string_view cp866_text, int window);

// Text at a pixel position in a colour; the drawing colour is left so.
void kit_text(int x, int y, int colour, std::string_view cp866_text);
// n full blocks from (x, y): the kit's way of clearing text places.
void kit_blocks(int x, int y, int colour, int n);
// A number with "%d" at (x, y).
void kit_number(int x, int y, int colour, int value);
void kit_bar(int left, int top, int right, int bottom, int colour);
void kit_rect(int left, int top, int right, int bottom, int colour);
void kit_line(int x1, int y1, int x2, int y2, int colour);
