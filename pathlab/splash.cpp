// Reading zaklep.bmp and tiling it over the screen.
#include "pathlab/splash.h"

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

static uint32_t read_u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t read_u32(const uint8_t* p) { return read_u16(p) | read_u16(p + 2) << 16; }

int splash_row_bytes(int width) { return ((width * 4 + 31) / 32) * 4; }

// Checks the header (SPLASH_PIXELS_AT bytes) and gives the picture size.
static SplashStatus splash_header(const uint8_t* h, int* width, int* height) {
  if (h[0] != 'B' || h[1] != 'M') return SPLASH_NOT_4BIT;
  if (read_u16(h + 28) != 4 || read_u32(h + 30) != 0) return SPLASH_NOT_4BIT;
  // The low halves of the 32-bit fields give the size; a high half that is
  // not 0 (a huge or a top-down picture) is beyond the screen as well.
  uint32_t w = read_u32(h + 18), ht = read_u32(h + 22);
  if (w == 0 || ht == 0 || w > SPLASH_MAX_W || ht > SPLASH_MAX_H) return SPLASH_BAD_SIZE;
  *width = int(w);
  *height = int(ht);
  return SPLASH_OK;
}

SplashStatus splash_decode(const uint8_t* data, size_t size, SplashPicture* out) {
  *out = SplashPicture{};
  if (size < SPLASH_PIXELS_AT) return SPLASH_TRUNCATED;
  int width = 0, height = 0;
  SplashStatus st = splash_header(data, &width, &height);
  if (st != SPLASH_OK) return st;
  size_t row_bytes = size_t(splash_row_bytes(width));
  if (size - SPLASH_PIXELS_AT < row_bytes * size_t(height)) return SPLASH_TRUNCATED;
  out->width = width;
  out->height = height;
  out->pixels.assign(size_t(width) * height, 0);
  // Rows are stored bottom row first; two pixels a byte, high four bits left.
  for (int y = height - 1, row = 0; y >= 0; --y, ++row) {
    const uint8_t* src = data + SPLASH_PIXELS_AT + row_bytes * row;
    uint8_t* dst = &out->pixels[size_t(y) * width];
    for (int x = 0; x < width; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
  }
  return SPLASH_OK;
}

SplashStatus splash_read(std::string_view name, SplashPicture* out) {
  *out = SplashPicture{};
  DosFile f;
  if (dos_open_read(&f, name) != 0) return SPLASH_MISSING;
  std::vector<uint8_t> bytes(SPLASH_PIXELS_AT);
  int got = 0;
  SplashStatus st = SPLASH_OK;
  int width = 0, height = 0;
  if (dos_read_at(&f, 0, bytes.data(), SPLASH_PIXELS_AT, &got) != 0) st = SPLASH_MISSING;
  else if (got < SPLASH_PIXELS_AT) st = SPLASH_TRUNCATED;
  else st = splash_header(bytes.data(), &width, &height);
  if (st == SPLASH_OK) {
    int pixel_bytes = splash_row_bytes(width) * height;
    bytes.resize(size_t(SPLASH_PIXELS_AT) + pixel_bytes);
    if (dos_read_at(&f, SPLASH_PIXELS_AT, bytes.data() + SPLASH_PIXELS_AT, pixel_bytes, &got) != 0) st = SPLASH_MISSING;
    else if (got < pixel_bytes) st = SPLASH_TRUNCATED;
  }
  dos_close(&f);
  if (st != SPLASH_OK) return st;
  return splash_decode(bytes.data(), bytes.size(), out);
}

std::vector<SplashTile> splash_tiles(int width, int height) {
  std::vector<SplashTile> tiles;
  if (width <= 0 || height <= 0) return tiles;
  for (int row = 0, y = 0; row <= (GFX_H - 1) / height; ++row, y += height)
    for (int col = 0, x = 0; col <= (GFX_W - 1) / width; ++col, x += width) tiles.push_back(SplashTile{x, y});
  return tiles;
}

// The tile image lives as long as the program.
static GfxImage g_splash_tile;

bool show_splash() {
  std::string error;
  if (!gfx_start("pathlab", &error)) {
    console_write_line("Graphics error: " + utf8_to_cp866(error));
    return false;
  }
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 1);
  SplashPicture pic;
  if (splash_read("zaklep.bmp", &pic) != SPLASH_OK) return true;
  GfxRgb kept[GFX_COLOURS];
  for (int i = 0; i < GFX_COLOURS; ++i) {
    kept[i] = gfx_palette(i);
    gfx_set_palette(i, GfxRgb{0, 0, 0});
  }
  for (int y = pic.height - 1; y >= 0; --y)
    for (int x = 0; x < pic.width; ++x) gfx_put_pixel(x, y, pic.pixels[size_t(y) * pic.width + x]);
  gfx_save(0, 0, pic.width - 1, pic.height - 1, &g_splash_tile);
  for (SplashTile t : splash_tiles(pic.width, pic.height)) gfx_restore(t.x, t.y, g_splash_tile);
  for (int i = 0; i < GFX_COLOURS; ++i) gfx_set_palette(i, kept[i]);
  return true;
}
