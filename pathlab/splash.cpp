// Reading zaklep.bmp and tiling it over the screen.
#include "pathlab/splash.h"

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/install_paths.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

static uint32_t read_u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t read_u32(const uint8_t* p) { return read_u16(p) | read_u16(p + 2) << 16; }

int splash_row_bytes(int width) { return ((width * 4 + 31) / 32) * 4; }

// Where the pixels are and how large the picture is.
struct SplashLayout {
  int width = 0, height = 0;
  uint32_t pixels_at = 0;
  size_t pixel_bytes = 0;
};

// Checks the headers (SPLASH_HEADERS bytes) and gives the layout.
static SplashStatus splash_header(const uint8_t* h, SplashLayout* out) {
  if (h[0] != 'B' || h[1] != 'M') return SPLASH_NOT_4BIT;
  // A shorter (12-byte) header keeps width and height in other places.
  uint32_t info = read_u32(h + SPLASH_FILE_HEADER);
  if (info < SPLASH_INFO_MIN) return SPLASH_NOT_4BIT;
  if (read_u16(h + 28) != 4 || read_u32(h + 30) != 0) return SPLASH_NOT_4BIT;
  // The low halves of the 32-bit fields give the size; a high half that is
  // not 0 (a huge or a top-down picture) is beyond the screen as well.
  uint32_t w = read_u32(h + 18), ht = read_u32(h + 22);
  if (w == 0 || ht == 0 || w > SPLASH_MAX_W || ht > SPLASH_MAX_H) return SPLASH_BAD_SIZE;
  uint32_t at = read_u32(h + 10);
  if (at < SPLASH_FILE_HEADER + uint64_t(info)) return SPLASH_BAD_OFFSET;
  out->width = int(w);
  out->height = int(ht);
  out->pixels_at = at;
  out->pixel_bytes = size_t(splash_row_bytes(out->width)) * size_t(out->height);
  return SPLASH_OK;
}

// Rows are stored bottom row first; two pixels a byte, high four bits left.
// The last pixel of an odd-width row is the high half of its last byte.
static void splash_rows(const uint8_t* rows, const SplashLayout& l, SplashPicture* out) {
  size_t row_bytes = size_t(splash_row_bytes(l.width));
  out->width = l.width;
  out->height = l.height;
  out->pixels.assign(size_t(l.width) * l.height, 0);
  for (int y = l.height - 1, row = 0; y >= 0; --y, ++row) {
    const uint8_t* src = rows + row_bytes * row;
    uint8_t* dst = &out->pixels[size_t(y) * l.width];
    for (int x = 0; x < l.width; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
  }
}

SplashStatus splash_decode(const uint8_t* data, size_t size, SplashPicture* out) {
  *out = SplashPicture{};
  if (size < SPLASH_HEADERS) return SPLASH_TRUNCATED;
  SplashLayout l;
  SplashStatus st = splash_header(data, &l);
  if (st != SPLASH_OK) return st;
  if (l.pixels_at > size || size - l.pixels_at < l.pixel_bytes) return SPLASH_TRUNCATED;
  splash_rows(data + l.pixels_at, l, out);
  return SPLASH_OK;
}

SplashStatus splash_read(std::string_view name, SplashPicture* out) {
  *out = SplashPicture{};
  DosFile f;
  if (dos_open_read(&f, name) != 0) return SPLASH_MISSING;
  uint8_t header[SPLASH_HEADERS];
  std::vector<uint8_t> rows;
  SplashLayout l;
  int got = 0;
  SplashStatus st = SPLASH_OK;
  if (dos_read_at(&f, 0, header, SPLASH_HEADERS, &got) != 0) st = SPLASH_MISSING;
  else if (got < SPLASH_HEADERS) st = SPLASH_TRUNCATED;
  else st = splash_header(header, &l);
  if (st == SPLASH_OK) {
    rows.resize(l.pixel_bytes);
    if (dos_read_at(&f, l.pixels_at, rows.data(), int(l.pixel_bytes), &got) != 0) st = SPLASH_MISSING;
    else if (size_t(got) < l.pixel_bytes) st = SPLASH_TRUNCATED;
  }
  dos_close(&f);
  if (st == SPLASH_OK) splash_rows(rows.data(), l, out);
  return st;
}

std::vector<SplashTile> splash_tiles(int width, int height) {
  std::vector<SplashTile> tiles;
  if (width <= 0 || height <= 0) return tiles;
  for (int row = 0, y = 0; row <= (GFX_H - 1) / height; ++row, y += height)
    for (int col = 0, x = 0; col <= (GFX_W - 1) / width; ++col, x += width) tiles.push_back(SplashTile{x, y});
  return tiles;
}

const char SPLASH_FILE[] = "zaklep.bmp";

std::string splash_file() {
  if (dos_exists(SPLASH_FILE)) return SPLASH_FILE;
  std::string shared = shared_data_path(std::string("course/") + SPLASH_FILE);
  if (!shared.empty() && dos_exists(shared)) return shared;
  return SPLASH_FILE;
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
  if (splash_read(splash_file(), &pic) != SPLASH_OK) return true;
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
