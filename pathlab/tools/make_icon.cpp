// Draws pathlab's icon with the labs' own graphics primitives: a two-stage
// switching field (three A switches, three B switches, every link between
// them) with one path through it in yellow, on the labs' dark blue. The
// picture is 32 x 32 pixels of the 16-colour surface; larger icons enlarge
// each pixel.
//
//   pathlab_make_icon <output.png> <scale>
#include "platform/gfx/gfx.h"
#include "platform/gfx/tools/icon_tool.h"

static void square(int x, int y, int fill) {
  gfx_set_fill_colour(fill);
  gfx_bar(x, y, x + 5, y + 5);
  gfx_set_colour(15);
  gfx_rectangle(x, y, x + 5, y + 5);
}

void draw_icon() {
  gfx_set_fill_colour(1);
  gfx_bar(0, 0, ICON_SIZE - 1, ICON_SIZE - 1);
  gfx_set_colour(8);
  gfx_rectangle(0, 0, ICON_SIZE - 1, ICON_SIZE - 1);
  const int ax = 6, bx = 20, ys[3] = {4, 13, 22};
  // every A switch has a link to every B switch
  gfx_set_colour(7);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) gfx_line(ax + 5, ys[a] + 2 + b, bx, ys[b] + 2 + a);
  // inputs into the A stage, outputs from the B stage
  for (int i = 0; i < 3; ++i) {
    gfx_line(2, ys[i] + 2, ax, ys[i] + 2);
    gfx_line(bx + 5, ys[i] + 3, ICON_SIZE - 3, ys[i] + 3);
  }
  // the path found: input of A2, link A2-B1, output of B1
  gfx_set_colour(14);
  gfx_line(1, ys[1] + 2, ax, ys[1] + 2);
  gfx_line(1, ys[1] + 3, ax, ys[1] + 3);
  gfx_line(ax + 5, ys[1] + 2, bx, ys[0] + 3);
  gfx_line(ax + 5, ys[1] + 3, bx, ys[0] + 4);
  gfx_line(bx + 5, ys[0] + 3, ICON_SIZE - 2, ys[0] + 3);
  gfx_line(bx + 5, ys[0] + 2, ICON_SIZE - 2, ys[0] + 2);
  for (int i = 0; i < 3; ++i) {
    square(ax, ys[i], i == 1 ? 14 : 3);
    square(bx, ys[i], i == 0 ? 14 : 3);
  }
}
