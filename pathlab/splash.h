// The splash picture: a 16-colour bitmap "zaklep.bmp" from the current
// folder, drawn while the palette is black and tiled over the whole screen,
// then shown at once by putting the palette back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum {
  SPLASH_PIXELS_AT = 118,  // 14-byte file header, 40-byte info header, 16 colours
  SPLASH_MAX_W = 640,
  SPLASH_MAX_H = 480,
};

enum SplashStatus {
  SPLASH_OK,
  SPLASH_MISSING,    // no such file, or it cannot be read
  SPLASH_NOT_4BIT,   // not an uncompressed 16-colour bitmap
  SPLASH_BAD_SIZE,   // width or height 0 or beyond the screen
  SPLASH_TRUNCATED,  // fewer pixel rows than the header says
};

struct SplashPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour numbers, top row first
};

// Bytes of one pixel row in the file (rows are padded to 4 bytes).
int splash_row_bytes(int width);
// Decodes a whole file image; never reads past data + size.
SplashStatus splash_decode(const uint8_t* data, size_t size, SplashPicture* out);
SplashStatus splash_read(std::string_view name, SplashPicture* out);

// Top-left corners of the tiles that cover the screen, row by row.
struct SplashTile {
  int x, y;
};
std::vector<SplashTile> splash_tiles(int width, int height);

// Starts graphics and draws the picture; false (after the "Graphics error:"
// line on the console) when there is no graphics screen. A broken or
// missing picture leaves the screen black.
bool show_splash();
