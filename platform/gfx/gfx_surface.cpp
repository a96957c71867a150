// The surface record: pixels, palette, drawing state, saved rectangles.
#include <cstring>

#include "platform/gfx/gfx_internal.h"

GfxState gfx_state;

static const GfxRgb GFX_STANDARD_PALETTE[GFX_COLOURS] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Before the first gfx_reset the record is all zero; give it sane state so a
// program that draws without resetting still sees the standard settings.
static struct GfxInitialState {
  GfxInitialState() { gfx_reset(); }
} gfx_initial_state;

void gfx_reset() {
  gfx_clear();
  gfx_reset_palette();
  gfx_state.colour = 15;
  gfx_state.fill_colour = 15;
  gfx_state.line_style = GFX_SOLID;
  gfx_state.write_mode = GFX_COPY;
  gfx_state.font = GFX_FONT_8X8;
  gfx_state.direction = GFX_HORIZONTAL;
  gfx_state.text_size = 1;
}

void gfx_clear() {
  std::memset(gfx_state.pixels, 0, sizeof gfx_state.pixels);
  gfx_state.dirty = true;
}

// Colours are 4-bit indices; higher bits are dropped, as the adapter did.
void gfx_set_colour(int c) { gfx_state.colour = c & 0x0F; }
int gfx_colour() { return gfx_state.colour; }
void gfx_set_fill_colour(int c) { gfx_state.fill_colour = c & 0x0F; }
int gfx_fill_colour() { return gfx_state.fill_colour; }
void gfx_set_line_style(uint16_t pattern) { gfx_state.line_style = pattern; }
void gfx_set_write_mode(GfxWriteMode m) { gfx_state.write_mode = m; }

void gfx_set_text_style(GfxFont font, GfxDirection dir, int size) {
  gfx_state.font = font;
  gfx_state.direction = dir;
  gfx_state.text_size = size < 1 ? 1 : size > 10 ? 10 : size;
}

void gfx_put_pixel(int x, int y, int c) { gfx_plot(x, y, c, GFX_COPY); }

int gfx_get_pixel(int x, int y) {
  if (unsigned(x) >= unsigned(GFX_W) || unsigned(y) >= unsigned(GFX_H)) return 0;
  return gfx_state.pixels[y][x];
}

// Parts of the rectangle off the screen are saved as index 0 and never put
// back, so save and restore round-trip exactly for any coordinates.
void gfx_save(int left, int top, int right, int bottom, GfxImage* out) {
  if (left > right) { int t = left; left = right; right = t; }
  if (top > bottom) { int t = top; top = bottom; bottom = t; }
  out->width = right - left + 1;
  out->height = bottom - top + 1;
  out->pixels.assign(size_t(out->width) * size_t(out->height), 0);
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x)
      out->pixels[size_t(y) * out->width + x] = uint8_t(gfx_get_pixel(left + x, top + y));
}

void gfx_restore(int left, int top, const GfxImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  if (image.pixels.size() < size_t(image.width) * size_t(image.height)) return;  // not a saved image
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      gfx_plot(left + x, top + y, image.pixels[size_t(y) * image.width + x], GFX_COPY);
}

void gfx_set_palette(int index, GfxRgb rgb) {
  if (index < 0 || index >= GFX_COLOURS) return;
  gfx_state.palette[index] = rgb;
  gfx_state.dirty = true;
}

GfxRgb gfx_palette(int index) {
  if (index < 0 || index >= GFX_COLOURS) return GfxRgb{0, 0, 0};
  return gfx_state.palette[index];
}

void gfx_reset_palette() {
  std::memcpy(gfx_state.palette, GFX_STANDARD_PALETTE, sizeof GFX_STANDARD_PALETTE);
  gfx_state.dirty = true;
}

const uint8_t* gfx_pixels() { return &gfx_state.pixels[0][0]; }
bool gfx_dirty() { return gfx_state.dirty; }
void gfx_mark_presented() { gfx_state.dirty = false; }
