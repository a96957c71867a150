// Geometry and drawing of the switching-field scheme.
#include "pathlab/scheme.h"

#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

void scheme_compute(const FieldStructure& f, SchemeGeometry* g) {
  *g = SchemeGeometry{};
  for (int a = 0; a < f.switches_a && a < SCHEME_SWITCHES; ++a) {
    int y = a * (6 * f.links_per_a + 26) + 20;
    g->a_origin[a] = SchemePoint{20, y};
    for (int i = 0; i < f.inputs_per_a && i < SCHEME_LINES; ++i) g->a_inputs[a][i] = SchemePoint{20 + 6 * i + 6, y};
    for (int j = 0; j < f.links_per_a && j < SCHEME_LINES; ++j)
      g->a_outputs[a][j] = SchemePoint{20 + 6 * f.inputs_per_a + 6, y + 6 * j + 6};
  }
  for (int b = 0; b < f.switches_b && b < SCHEME_SWITCHES; ++b) {
    int y = b * (6 * f.inputs_per_b + 40) + 20;
    g->b_origin[b] = SchemePoint{150, y};
    for (int o = 0; o < f.outputs_per_b && o < SCHEME_LINES; ++o) g->b_outputs[b][o] = SchemePoint{150 + 11 * o + 11, y};
    for (int a = 0; a < f.inputs_per_b && a < SCHEME_LINES; ++a) g->b_inputs[b][a] = SchemePoint{150, y + 6 * a + 6};
  }
}

int scheme_height(const FieldStructure& f, const SchemeGeometry& g) {
  int a_end = g.a_outputs[f.switches_a - 1][f.links_per_a - 1].y;
  int b_end = g.b_inputs[f.switches_b - 1][f.inputs_per_b - 1].y;
  return (a_end > b_end ? a_end : b_end) + 50;
}

static void small_font(GfxDirection dir) { gfx_set_text_style(GFX_FONT_SMALL, dir, 4); }

// A light-red line number at (x, y), then back to white.
static void line_label(int panel, int x, int y, int number) {
  gfx_set_colour(COLOUR_LIGHT_RED);
  panel_text(panel, x, y, lab_number(number));
  gfx_set_colour(COLOUR_WHITE);
}

static bool first_or_last(int k, int count) { return k == 0 || k == count - 1; }

// Label placement. A number is written at the first and the last line of a
// switch, at the place the drawing rule gives; three corrections keep every
// label readable on its own:
// - lines 6 pixels apart carry labels 7 pixels high (or wide), so on a
//   switch of two lines the two labels would touch: each moves one pixel
//   away from the other;
// - a two-digit number left of an A output line would reach the line: it
//   moves left, to end two pixels before the line;
// - a two-digit number right of a B input line on a switch of ten outputs
//   would run onto the panel's right frame: it moves inward, to end one
//   pixel inside the panel, and above (first line) or below (last line) its
//   line, so that it does not cross the line's end.
// Nothing else of the scheme moves.
enum { LABEL_NUDGE = 1, LABEL_LINE_GAP = 2, LABEL_FRAME_GAP = 1 };

static int label_width(int number) { return gfx_text_width(lab_number(number)); }
static int label_height() { return gfx_text_height("0"); }

// -1 for the first of two labels 6 pixels apart, +1 for the last, else 0.
static int label_nudge(int k, int count) {
  if (count != 2) return 0;
  return k == 0 ? -LABEL_NUDGE : LABEL_NUDGE;
}

static void draw_link(PathLab* lab, int a, int j) {
  SchemePoint from = lab->scheme.a_outputs[a][j], to = lab->scheme.b_inputs[j][a];
  panel_line(lab->scheme_panel, from.x, from.y, to.x, to.y);
}

static void draw_link_ends(PathLab* lab, int a, int j) {
  SchemePoint from = lab->scheme.a_outputs[a][j], to = lab->scheme.b_inputs[j][a];
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_circle(lab->scheme_panel, from.x, from.y, 1);
  panel_circle(lab->scheme_panel, to.x, to.y, 1);
}

void draw_scheme(PathLab* lab) {
  const FieldStructure& f = lab->field;
  const SchemeGeometry& g = lab->scheme;
  scheme_compute(f, &lab->scheme);
  if (lab->scheme_panel) panel_free(lab->scheme_panel);
  lab->scheme_panel = panel_create(SCHEME_X, SCHEME_Y, SCHEME_W, scheme_height(f, g), COLOUR_BLACK,
                                   cp866("Схема построения КП"), false);
  int p = lab->scheme_panel;
  panel_draw(p);
  gfx_set_colour(COLOUR_WHITE);
  for (int a = 0; a < f.switches_a; ++a) {
    small_font(GFX_UPWARDS);
    for (int i = 0; i < f.inputs_per_a; ++i) {
      SchemePoint pt = g.a_inputs[a][i];
      if (first_or_last(i, f.inputs_per_a))
        line_label(p, pt.x - 6 + label_nudge(i, f.inputs_per_a), pt.y - 14, subscriber_number(f, a, i));
      panel_circle(p, pt.x, pt.y, 1);
      panel_line(p, pt.x, pt.y, pt.x, pt.y + 6 * f.links_per_a + 6);
    }
    small_font(GFX_HORIZONTAL);
    for (int j = 0; j < f.links_per_a; ++j) {
      SchemePoint pt = g.a_outputs[a][j];
      int len = 6 * f.inputs_per_a + 6;
      if (first_or_last(j, f.links_per_a)) {
        int n = link_number(f, a, j), x = pt.x - len - 10, line_start = pt.x - len;
        if (x + label_width(n) + LABEL_LINE_GAP > line_start) x = line_start - LABEL_LINE_GAP - label_width(n);
        line_label(p, x, pt.y - 4 + label_nudge(j, f.links_per_a), n);
      }
      panel_circle(p, pt.x, pt.y, 1);
      panel_line(p, pt.x, pt.y, pt.x - len, pt.y);
    }
  }
  for (int b = 0; b < f.switches_b; ++b) {
    small_font(GFX_HORIZONTAL);
    for (int a = 0; a < f.inputs_per_b; ++a) {
      SchemePoint pt = g.b_inputs[b][a];
      int len = 11 * f.outputs_per_b + 11;
      if (first_or_last(a, f.inputs_per_b)) {
        int n = b * f.inputs_per_b + a, x = pt.x + len + 2, y = pt.y - 4 + label_nudge(a, f.inputs_per_b);
        int room_end = int(SCHEME_W) - LABEL_FRAME_GAP;  // the first column the label must not reach
        if (x + label_width(n) > room_end) {
          x = room_end - label_width(n);
          y = a == 0 ? pt.y - LABEL_LINE_GAP - label_height() : pt.y + LABEL_LINE_GAP;
        }
        line_label(p, x, y, n);
      }
      panel_circle(p, pt.x, pt.y, 1);
      panel_line(p, pt.x, pt.y, pt.x + len, pt.y);
    }
    small_font(GFX_UPWARDS);
    for (int o = 0; o < f.outputs_per_b; ++o) {
      SchemePoint pt = g.b_outputs[b][o];
      int len = 6 * f.inputs_per_b + 6;
      if (first_or_last(o, f.outputs_per_b)) line_label(p, pt.x - 4, pt.y + len + 2, output_number(f, b, o));
      panel_circle(p, pt.x, pt.y, 1);
      panel_line(p, pt.x, pt.y, pt.x, pt.y + len);
    }
  }
  for (int a = 0; a < f.switches_a; ++a)
    for (int j = 0; j < f.links_per_a; ++j) {
      gfx_set_colour(COLOUR_LIGHT_GREY);
      draw_link(lab, a, j);
      draw_link_ends(lab, a, j);
    }
  lab_default_font();
}

void draw_link_state(PathLab* lab, int a, int j, int state) {
  if (a < 0 || a >= lab->field.switches_a || j < 0 || j >= lab->field.links_per_a) return;
  gfx_set_line_style(GFX_SOLID);
  gfx_set_colour(COLOUR_BLACK);
  draw_link(lab, a, j);
  gfx_set_colour(COLOUR_LIGHT_GREY);
  if (state == 0) gfx_set_line_style(0xF0F0);
  draw_link(lab, a, j);
  gfx_set_line_style(GFX_SOLID);
  draw_link_ends(lab, a, j);
}

void draw_set(PathLab* lab, int n, std::string_view letter) {
  const FieldStructure& f = lab->field;
  SwitchLine place = output_place(f, n);
  if (place.sw < 0 || place.sw >= f.switches_b) return;
  SchemePoint pt = lab->scheme.b_outputs[place.sw][place.line];
  int p = lab->scheme_panel;
  panel_line(p, pt.x, pt.y, pt.x, pt.y - 4);
  panel_rect(p, pt.x - 6, pt.y - 4, pt.x + 5, pt.y - 16);
  gfx_set_text_style(GFX_FONT_SMALL, GFX_HORIZONTAL, 4);
  int shift = letter == LETTER_TONE.view() ? 2 : 0;
  panel_text(p, pt.x - 4 + shift, pt.y - 15, letter);
  lab_default_font();
}
