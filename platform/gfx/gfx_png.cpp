// The surface as an 8-bit RGB PNG file, through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_internal.h"

// libpng reports errors by longjmp; the rows are kept outside the jump's
// reach (the caller owns them) so nothing needs freeing but what
// png_destroy_write_struct frees.
static bool gfx_png_write_rows(FILE* f, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must precede the calls below, as a libpng error in any of them jumps back here with a nonzero
  // result. Neither png nor info is changed after this point, so both are still valid to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool gfx_write_png(const char* path) { return gfx_write_png_area(path, 0, 0, GFX_W, GFX_H, 1); }

// The area must lie wholly on the screen; it is refused, not clipped.
bool gfx_write_png_area(const char* path, int left, int top, int width, int height, int scale) {
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > GFX_W || top + height > GFX_H || scale < 1 ||
      scale > 16)
    return false;
  const int out_w = width * scale, out_h = height * scale;
  std::vector<png_byte> rgb(size_t(out_w) * out_h * 3);
  std::vector<png_bytep> rows(out_h);
  for (int y = 0; y < out_h; ++y) {
    // The row pointers point into rgb, so it must not be resized before the file is written.
    png_bytep row = &rgb[size_t(y) * out_w * 3];
    for (int x = 0; x < out_w; ++x) {
      // Integer division repeats each pixel: at scale 3, output columns 0 to 2 read column left
      // and 3 to 5 read left + 1.
      GfxRgb c = gfx_palette(gfx_state.pixels[top + y / scale][left + x / scale]);
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    rows[y] = row;
  }
  // Opened only now, so a refused area does not truncate an existing file.
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = gfx_png_write_rows(f, rows.data(), out_w, out_h);
  // Closing comes first in the condition so it happens even when writing failed, and buffered data
  // that cannot be written out also counts as failure.
  return std::fclose(f) == 0 && ok;
}
