// Draws scanlab's icon with the labs' own graphics primitives: a matrix of
// subscriber lines (4 groups of 5 lines) with the scanned group marked by a
// bar and an arrow, one calling line in light red, on black as the lab's
// screen. The picture is 32 x 32 pixels of the 16-colour surface; larger
// icons enlarge each pixel.
//
//   scanlab_make_icon <output.png> <scale>
#include "platform/gfx/gfx.h"
#include "platform/gfx/tools/icon_tool.h"

void draw_icon() {
  gfx_set_fill_colour(0);
  gfx_bar(0, 0, ICON_SIZE - 1, ICON_SIZE - 1);
  gfx_set_colour(3);
  gfx_rectangle(0, 0, ICON_SIZE - 1, ICON_SIZE - 1);
  gfx_rectangle(2, 2, ICON_SIZE - 3, ICON_SIZE - 3);
  const int left = 10, top = 6, step = 4, groups = 5, lines = 5, scanned = 2;
  // the group under scan
  gfx_set_fill_colour(1);
  gfx_bar(left - 2, top + step * scanned - 2, left + step * (lines - 1) + 2, top + step * scanned + 2);
  for (int g = 0; g < groups; ++g)
    for (int l = 0; l < lines; ++l) {
      int x = left + step * l, y = top + step * g;
      int c = (g == scanned && l == 3) ? 12 : g == scanned ? 15 : 10;
      gfx_set_fill_colour(c);
      gfx_bar(x - 1, y - 1, x, y);
    }
  // the scan pointer
  gfx_set_colour(14);
  const int y = top + step * scanned;
  gfx_line(4, y, left - 4, y);
  gfx_line(4, y - 1, left - 4, y - 1);
  gfx_line(left - 5, y - 3, left - 3, y - 1);
  gfx_line(left - 5, y + 2, left - 3, y);
}
