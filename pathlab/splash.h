// The splash picture: a 16-colour bitmap "zaklep.bmp" from the current
// folder (else the installed sample course's copy), drawn while the palette is black and tiled over the whole screen,
// then shown at once by putting the palette back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum {
  SPLASH_FILE_HEADER = 14,  // "BM", file size, reserved, pixel-data offset
  SPLASH_INFO_MIN = 40,     // the information header; later versions are longer
  SPLASH_HEADERS = SPLASH_FILE_HEADER + SPLASH_INFO_MIN,
  SPLASH_MAX_W = 640,
  SPLASH_MAX_H = 480,
};

enum SplashStatus {
  SPLASH_OK,
  SPLASH_MISSING,     // no such file, or it cannot be read
  SPLASH_NOT_4BIT,    // not an uncompressed 16-colour bitmap with a 40-byte or longer header
  SPLASH_BAD_SIZE,    // width or height 0 or beyond the screen
  SPLASH_BAD_OFFSET,  // the pixel-data offset points into the headers
  SPLASH_TRUNCATED,   // fewer pixel rows than the header says
};

struct SplashPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour numbers, top row first
};

// Bytes of one pixel row in the file (rows are padded to 4 bytes).
int splash_row_bytes(int width);
// Decodes a whole file image; never reads past data + size. The pixel rows
// start where the file's pixel-data offset says (118 in the common 16-colour
// layout; further on behind a longer header or a gap), so a picture saved by
// any editor is either shown as it is or refused, never shown shifted.
SplashStatus splash_decode(const uint8_t* data, size_t size, SplashPicture* out);
SplashStatus splash_read(std::string_view name, SplashPicture* out);

extern const char SPLASH_FILE[];  // "zaklep.bmp"
// The picture to show: the course folder's, or, when the folder has none,
// the copy of the sample course installed with the package. The folder's
// name is returned when neither exists.
std::string splash_file();

// Top-left corners of the tiles that cover the screen, row by row.
struct SplashTile {
  int x, y;
};
std::vector<SplashTile> splash_tiles(int width, int height);

// Starts graphics and draws the picture; false (after the "Graphics error:"
// line on the console) when there is no graphics screen. A broken or
// missing picture leaves the screen black.
bool show_splash();
