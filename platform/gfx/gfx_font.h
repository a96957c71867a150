// The two fonts of the graphics screen, as tables the build generates from
// the Debian font files (see tools/gfx_font_embed.cpp). Internal to
// platform/gfx: the labs draw text through gfx_text().
#pragma once
#include <cstdint>

// 8x8 bitmap font in CP866 order: 8 rows per glyph, top row first, bit 7 is
// the leftmost pixel.
extern const uint8_t GFX_FONT8[256][8];

// Small stroked font: for each CP866 byte a glyph of pen strokes in font
// units (x to the right from the glyph's centre line, y downwards; capitals
// run from y = -12 to the baseline at y = 9). A point of GFX_STROKE_PEN_UP
// lifts the pen between strokes.
enum { GFX_STROKE_PEN_UP = -128, GFX_STROKE_CAP_TOP = -12, GFX_STROKE_BASELINE = 9 };

struct GfxStrokeGlyph {
  int8_t left, right;  // the advance is right - left
  uint16_t first;      // index into GFX_STROKE_POINTS
  uint16_t count;      // points, pen-up marks included
};

extern const GfxStrokeGlyph GFX_STROKE_GLYPHS[256];
extern const int8_t GFX_STROKE_POINTS[][2];
