// Lines, rectangles, bars and circles, clipped to the screen.
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/gfx_internal.h"

// Pixel i of a line runs from 0 at (x1, y1) to n at (x2, y2), n the longer
// extent; its minor coordinate is rounded from the exact line. Only the
// pixels whose major coordinate lies on the screen are visited, so far-off
// end points cost nothing, and pixel i always takes pattern bit 15 - i % 16.
void gfx_draw_line(int x1, int y1, int x2, int y2, int c, uint16_t pattern, GfxWriteMode mode) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  bool x_major = ax >= ay;
  int64_t n = x_major ? ax : ay, m = x_major ? ay : ax;
  int64_t s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  int64_t s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  int64_t major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
  int64_t limit = x_major ? GFX_W : GFX_H;
  // Range of i whose major coordinate major0 + s_major * i is in [0, limit).
  int64_t lo, hi;
  if (s_major > 0) { lo = -major0; hi = limit - 1 - major0; }
  else { lo = major0 - (limit - 1); hi = major0; }
  if (lo < 0) lo = 0;
  if (hi > n) hi = n;
  for (int64_t i = lo; i <= hi; ++i) {
    if (!(pattern & (0x8000u >> (i & 15)))) continue;
    int64_t major = major0 + s_major * i;
    int64_t step;  // round(i * m / n); 128-bit only where 64 bits could overflow
    if (n == 0) step = 0;
    else if (n < (int64_t(1) << 30)) step = (2 * i * m + n) / (2 * n);
    else step = int64_t((__int128(2) * i * m + n) / (2 * __int128(n)));
    int64_t minor = minor0 + s_minor * step;
    if (minor < INT32_MIN || minor > INT32_MAX) continue;
    if (x_major) gfx_plot(int(major), int(minor), c, mode);
    else gfx_plot(int(minor), int(major), c, mode);
  }
}

void gfx_line(int x1, int y1, int x2, int y2) {
  gfx_draw_line(x1, y1, x2, y2, gfx_state.colour, gfx_state.line_style, gfx_state.write_mode);
}

// Four edges that never share a pixel, so an exclusive-or rectangle drawn
// twice leaves nothing behind; each edge starts its own pattern.
void gfx_rectangle(int left, int top, int right, int bottom) {
  if (left > right) { int t = left; left = right; right = t; }
  if (top > bottom) { int t = top; top = bottom; bottom = t; }
  int c = gfx_state.colour;
  uint16_t p = gfx_state.line_style;
  GfxWriteMode m = gfx_state.write_mode;
  gfx_draw_line(left, top, right, top, c, p, m);
  if (bottom != top) gfx_draw_line(left, bottom, right, bottom, c, p, m);
  if (bottom - top >= 2) {
    gfx_draw_line(left, top + 1, left, bottom - 1, c, p, m);
    if (right != left) gfx_draw_line(right, top + 1, right, bottom - 1, c, p, m);
  }
}

void gfx_bar(int left, int top, int right, int bottom) {
  if (left > right) { int t = left; left = right; right = t; }
  if (top > bottom) { int t = top; top = bottom; bottom = t; }
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > GFX_W - 1) right = GFX_W - 1;
  if (bottom > GFX_H - 1) bottom = GFX_H - 1;
  if (left > right || top > bottom) return;
  uint8_t c = uint8_t(gfx_state.fill_colour);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) gfx_state.pixels[y][x] = c;
  gfx_state.dirty = true;
}

// Midpoint circle. Each pixel is drawn once even where the eight octants
// meet, so exclusive-or circles undo themselves. Radius 0 is the centre
// pixel, radius 1 the four pixels next to it.
void gfx_circle(int cx, int cy, int radius) {
  if (radius < 0) return;
  int64_t x0 = cx, y0 = cy, r = radius;
  if (x0 + r < 0 || x0 - r > GFX_W - 1 || y0 + r < 0 || y0 - r > GFX_H - 1) return;
  int c = gfx_state.colour;
  GfxWriteMode mode = gfx_state.write_mode;
  int64_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    int64_t pts[8][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}};
    for (int i = 0; i < 8; ++i) {
      bool seen = false;
      for (int j = 0; j < i && !seen; ++j) seen = pts[j][0] == pts[i][0] && pts[j][1] == pts[i][1];
      int64_t px = x0 + pts[i][0], py = y0 + pts[i][1];
      if (!seen && px >= 0 && px < GFX_W && py >= 0 && py < GFX_H) gfx_plot(int(px), int(py), c, mode);
    }
    ++x;
    if (d < 0) d += 2 * x + 1;
    else { --y; d += 2 * (x - y) + 1; }
  }
}
