// The 640x480 16-colour graphics screen of the labs: a surface of colour
// indices with a palette and a drawing state, and the primitives the labs
// draw with. Everything clips to the screen. Coordinates are pixels, origin
// at the top left; rectangles include both corners.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/colours.h"

enum { GFX_W = 640, GFX_H = 480, GFX_COLOURS = 16 };

enum GfxWriteMode { GFX_COPY, GFX_XOR };
enum GfxFont { GFX_FONT_8X8, GFX_FONT_SMALL };   // bitmap CP866 font, small stroked font
enum GfxDirection { GFX_HORIZONTAL, GFX_UPWARDS };  // upwards: turned a quarter turn
enum : uint16_t { GFX_SOLID = 0xFFFF };

struct GfxRgb {
  uint8_t r, g, b;
};

// Blank screen (index 0), standard palette, colour 15, fill colour 15, solid
// lines, copy mode, 8x8 font at scale 1 horizontal.
void gfx_reset();
void gfx_clear();  // every pixel to index 0

void gfx_set_colour(int c);
int gfx_colour();
void gfx_set_fill_colour(int c);
int gfx_fill_colour();
void gfx_set_line_style(uint16_t pattern);  // GFX_SOLID or a 16-bit user pattern, bit 15 first
// Copy or exclusive-or for gfx_line, gfx_rectangle and gfx_circle; bars,
// text, gfx_put_pixel and gfx_restore always copy. Each of those draws every
// pixel once, so a figure drawn twice in exclusive-or leaves no trace.
void gfx_set_write_mode(GfxWriteMode m);
// 8x8 font: size 1 (8x8) or 2 (16x16); larger sizes go on scaling. Small
// stroked font: size 4 is the labs' (capitals about 6 pixels high). Sizes
// are kept between 1 and 10.
void gfx_set_text_style(GfxFont font, GfxDirection dir, int size);

void gfx_put_pixel(int x, int y, int c);  // always copy mode
int gfx_get_pixel(int x, int y);          // 0 outside the screen
// Colour, line style and write mode; the pattern starts at bit 15 on the
// first end point and runs on along the line.
void gfx_line(int x1, int y1, int x2, int y2);
// Outline; each of the four edges starts the pattern afresh. Corners may be
// given in either order.
void gfx_rectangle(int left, int top, int right, int bottom);
void gfx_bar(int left, int top, int right, int bottom);   // filled in the fill colour, no outline
// Outline in the colour and write mode, solid. Radius 0 is the centre pixel,
// radius 1 the four pixels around it.
void gfx_circle(int x, int y, int radius);

// Text in the drawing colour with the top-left corner of its box at (x, y)
// (upwards text: the box's top-left; the text reads from the bottom up).
// Only the glyphs' own pixels are drawn; the background stays.
void gfx_text(int x, int y, std::string_view cp866_text);
// In the current font and size, measured along the text and across it (so
// for upwards text the width is the box's height).
int gfx_text_width(std::string_view cp866_text);
int gfx_text_height(std::string_view cp866_text);

// A saved rectangle and putting it back (copy). Pixels off the screen are
// saved as 0 and never put back; an image whose pixels do not match its size
// is not drawn.
struct GfxImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
void gfx_save(int left, int top, int right, int bottom, GfxImage* out);
void gfx_restore(int left, int top, const GfxImage& image);

void gfx_set_palette(int index, GfxRgb rgb);
GfxRgb gfx_palette(int index);
void gfx_reset_palette();

// The surface, GFX_W*GFX_H indices row by row; and whether it changed since
// the backend last presented it.
const uint8_t* gfx_pixels();
bool gfx_dirty();
void gfx_mark_presented();
