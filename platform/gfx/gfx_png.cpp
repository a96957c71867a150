// The surface as an 8-bit RGB PNG file, through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "gfx_backend.h"
#include "gfx_internal.h"

// libpng reports errors by longjmp; the rows are kept outside the jump's
// reach so nothing needs freeing but what png_destroy_write_struct frees.
static bool gfx_png_write_rows(FILE* f, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, GFX_W, GFX_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool gfx_write_png(const char* path) {
  static png_byte rgb[GFX_H][GFX_W * 3];
  static png_bytep rows[GFX_H];
  for (int y = 0; y < GFX_H; ++y) {
    for (int x = 0; x < GFX_W; ++x) {
      GfxRgb c = gfx_palette(gfx_state.pixels[y][x]);
      rgb[y][3 * x] = c.r;
      rgb[y][3 * x + 1] = c.g;
      rgb[y][3 * x + 2] = c.b;
    }
    rows[y] = rgb[y];
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = gfx_png_write_rows(f, rows);
  return std::fclose(f) == 0 && ok;
}
