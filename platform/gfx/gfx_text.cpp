// Text on the graphics screen: the 8x8 bitmap font at a whole scale and the
// small stroked font, each horizontal or turned a quarter turn to read
// upwards. Text is drawn in the drawing colour; the background shows through.
#include "platform/gfx/gfx_font.h"
#include "platform/gfx/gfx_internal.h"

// The stroked font is drawn at size * 3/40 pixels per font unit: at size 4
// a capital is about 6 pixels high and a digit 6 pixels wide.
enum { GFX_STROKE_SCALE_NUM = 3, GFX_STROKE_SCALE_DEN = 40 };

static int gfx_stroke_units(int units) {  // font units to pixels, rounded
  long n = long(units) * gfx_state.text_size * GFX_STROKE_SCALE_NUM;
  long d = GFX_STROKE_SCALE_DEN;
  return int(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

int gfx_text_width(std::string_view text) {
  if (gfx_state.font == GFX_FONT_8X8) return int(text.size()) * 8 * gfx_state.text_size;
  long units = 0;
  for (unsigned char ch : text) units += GFX_STROKE_GLYPHS[ch].right - GFX_STROKE_GLYPHS[ch].left;
  return gfx_stroke_units(int(units));
}

int gfx_text_height(std::string_view) {
  if (gfx_state.font == GFX_FONT_8X8) return 8 * gfx_state.text_size;
  return gfx_stroke_units(GFX_STROKE_BASELINE - GFX_STROKE_CAP_TOP) + 1;
}

// Text-box coordinates (u along the text, v down across it) to the screen.
struct GfxTextBox {
  int x, y, width;
  bool upwards;
};

static void gfx_box_point(const GfxTextBox& b, int u, int v, int* px, int* py) {
  if (b.upwards) { *px = b.x + v; *py = b.y + b.width - 1 - u; }
  else { *px = b.x + u; *py = b.y + v; }
}

static void gfx_text_bitmap(const GfxTextBox& box, std::string_view text) {
  int s = gfx_state.text_size, c = gfx_state.colour;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = GFX_FONT8[static_cast<unsigned char>(text[i])];
    int u0 = int(i) * 8 * s;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        if (!(rows[row] & (0x80 >> col))) continue;
        for (int dv = 0; dv < s; ++dv)
          for (int du = 0; du < s; ++du) {
            int px, py;
            gfx_box_point(box, u0 + col * s + du, row * s + dv, &px, &py);
            gfx_plot(px, py, c, GFX_COPY);
          }
      }
  }
}

static void gfx_text_stroked(const GfxTextBox& box, std::string_view text) {
  int c = gfx_state.colour;
  long pen = 0;  // font units from the start of the text
  for (unsigned char ch : text) {
    const GfxStrokeGlyph& g = GFX_STROKE_GLYPHS[ch];
    bool down = false;
    int lx = 0, ly = 0;
    for (int k = 0; k < g.count; ++k) {
      const int8_t* p = GFX_STROKE_POINTS[g.first + k];
      if (p[0] == GFX_STROKE_PEN_UP) { down = false; continue; }
      int x, y;
      gfx_box_point(box, gfx_stroke_units(int(pen + p[0] - g.left)), gfx_stroke_units(p[1] - GFX_STROKE_CAP_TOP), &x, &y);
      if (down) gfx_draw_line(lx, ly, x, y, c, GFX_SOLID, GFX_COPY);
      else gfx_plot(x, y, c, GFX_COPY);
      lx = x;
      ly = y;
      down = true;
    }
    pen += g.right - g.left;
  }
}

void gfx_text(int x, int y, std::string_view text) {
  GfxTextBox box{x, y, gfx_text_width(text), gfx_state.direction == GFX_UPWARDS};
  if (gfx_state.font == GFX_FONT_8X8) gfx_text_bitmap(box, text);
  else gfx_text_stroked(box, text);
}
