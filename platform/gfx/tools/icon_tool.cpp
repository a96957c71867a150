// main() of the labs' icon tools: reads the scale, lets the lab draw its
// icon and writes it as a PNG.
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/tools/icon_tool.h"

int main(int argc, char** argv) {
  int scale = argc == 3 ? std::atoi(argv[2]) : 0;
  if (scale < 1 || scale > 16) {
    std::fprintf(stderr, "usage: make_icon <output.png> <scale 1-16>\n");
    return 2;
  }
  gfx_reset();
  draw_icon();
  if (!gfx_write_png_area(argv[1], 0, 0, ICON_SIZE, ICON_SIZE, scale)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
