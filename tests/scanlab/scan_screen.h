// Running scanlab's main sequence on the headless backend in a child process,
// and looking at the screen it left.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/script.h"

struct ScanScreen {
  int status = -1;      // the child's exit status
  bool have_dump = false;
  std::vector<uint8_t> px;  // GFX_W * GFX_H colour indices
  std::string output;   // the child's standard output
  int at(int x, int y) const;
};

// Runs scanlab_main() on `keys`; with fail_message the graphics start fails.
ScanScreen run_scanlab(const Script& keys, const char* fail_message = nullptr);

// True when every pixel the text's glyphs set at (x, y) has `colour` on the
// screen (the text in the 8x8 font at scale `scale`) and the rest of its box
// is not all that colour; *why says what differs.
bool text_drawn(const ScanScreen& s, int x, int y, std::string_view cp866_text, int colour,
                int scale = 1, std::string* why = nullptr);
// Number of pixels in the rectangle with this colour.
int count_colour(const ScanScreen& s, int left, int top, int right, int bottom, int colour);
// Pixels that differ between two screens inside a rectangle.
int count_different(const ScanScreen& a, const ScanScreen& b, int left, int top, int right, int bottom);
