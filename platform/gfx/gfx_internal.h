// Shared inside platform/gfx: the one surface record and the raw drawing
// steps the primitives, the text and the backends build on.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"

struct GfxState {
  uint8_t pixels[GFX_H][GFX_W];
  GfxRgb palette[GFX_COLOURS];
  int colour, fill_colour;
  uint16_t line_style;
  GfxWriteMode write_mode;
  GfxFont font;
  GfxDirection direction;
  int text_size;
  bool dirty;
};

extern GfxState gfx_state;

// One pixel through a write mode, clipped to the screen.
inline void gfx_plot(int x, int y, int c, GfxWriteMode mode) {
  if (unsigned(x) >= unsigned(GFX_W) || unsigned(y) >= unsigned(GFX_H)) return;
  uint8_t& p = gfx_state.pixels[y][x];
  p = mode == GFX_XOR ? uint8_t((p ^ c) & 0x0F) : uint8_t(c & 0x0F);
  gfx_state.dirty = true;
}

// A line with an explicit colour, pattern and mode; the pattern starts at
// bit 15 on the first pixel and runs on along the line.
void gfx_draw_line(int x1, int y1, int x2, int y2, int c, uint16_t pattern, GfxWriteMode mode);
