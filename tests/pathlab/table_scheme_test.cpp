// State tables on the screen and the scheme drawing.
#include <gtest/gtest.h>

#include "pathlab/panel.h"
#include "pathlab/scheme.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "tests/pathlab/lab_test_kit.h"

namespace {

struct Screen : ::testing::Test {
  void SetUp() override {
    gfx_reset();
    panel_pool_reset();
    table_pool_reset();
  }
  static GfxImage whole() {
    GfxImage img;
    gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &img);
    return img;
  }
};

TEST_F(Screen, TableShowsItsNumbersAndCells) {
  int t = table_create(3, 2, cp866("МСПЛ"), TABLE_NUMBERS);
  int u = table_create(2, 2, cp866("Тип ТА"), TABLE_LETTERS);
  table_place(t, 10, 25);
  table_place(u, 200, 160);
  table_set(t, 2, 1, 1);
  table_set(u, 1, 0, 1);
  EXPECT_EQ(table_get(t, 2, 1), 1);
  EXPECT_EQ(table_get(t, 3, 1), 0);  // outside
  table_draw_cells(t);
  table_draw_cells(u);
  EXPECT_TRUE(screen_shows_text(10 + 3 * 14 + 4, 25 + 2, "2", 14));   // column number 2
  EXPECT_TRUE(screen_shows_text(10 + 2, 25 + 2 * 14 + 4, "1", 14));   // row number 1
  TablePoint c = table_cell_origin(t, 2, 1);
  EXPECT_EQ(c.x, 10 + 3 * 14 + 2);
  EXPECT_EQ(c.y, 25 + 2 * 14 + 2);
  EXPECT_TRUE(screen_shows_text(c.x + 2, c.y + 2, "1", 10));
  c = table_cell_origin(t, 0, 0);
  EXPECT_TRUE(screen_shows_text(c.x + 2, c.y + 2, "0", 10));
  c = table_cell_origin(u, 1, 0);
  EXPECT_TRUE(screen_shows_text(c.x + 2, c.y + 2, cp866("Т"), 10));
  c = table_cell_origin(u, 0, 1);
  EXPECT_TRUE(screen_shows_text(c.x + 2, c.y + 2, cp866("Д"), 10));
}

TEST_F(Screen, MarkingTwiceRestoresAndDrawingCellsRemovesMarks) {
  int t = table_create(4, 3, "t", TABLE_NUMBERS);
  table_place(t, 30, 40);
  table_set(t, 1, 2, 1);
  table_draw_cells(t);
  GfxImage clean = whole();
  table_mark(t, 1, 2);
  TablePoint c = table_cell_origin(t, 1, 2);
  EXPECT_GT(count_colour(c.x + 1, c.y + 1, c.x + 10, c.y + 10, 10 ^ 2), 0);  // green over light green
  EXPECT_FALSE(whole().pixels == clean.pixels);
  table_mark(t, 1, 2);
  EXPECT_TRUE(whole().pixels == clean.pixels);
  table_mark(t, 0, 0);
  table_mark(t, 3, 2);
  table_mark(t, 1, 2);
  table_draw_cells(t);
  EXPECT_TRUE(whole().pixels == clean.pixels);
}

PathLab lab_with(int sa, int sb, int ipa, int opb) {
  PathLab lab;
  lab.field.switches_a = sa, lab.field.switches_b = sb, lab.field.inputs_per_a = ipa, lab.field.outputs_per_b = opb;
  field_derive(&lab.field);
  return lab;
}

TEST_F(Screen, SchemePanelHeightFollowsTheField) {
  PathLab big = lab_with(6, 5, 10, 10);
  draw_scheme(&big);
  ASSERT_NE(panel_get(big.scheme_panel), nullptr);
  EXPECT_EQ(panel_get(big.scheme_panel)->h, 410);
  EXPECT_EQ(big.scheme.a_outputs[5][4].y, 330);
  EXPECT_EQ(big.scheme.b_inputs[4][5].y, 360);
  PathLab small = lab_with(2, 2, 2, 2);
  draw_scheme(&small);
  EXPECT_EQ(panel_get(small.scheme_panel)->h, 84 + 50);
}

// The screen pixels of the link from output j of A switch a, found by
// drawing it alone on a blank screen.
std::vector<std::pair<int, int>> link_pixels(const PathLab& lab, int a, int j) {
  GfxImage keep;
  gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &keep);
  gfx_set_fill_colour(0);
  gfx_bar(0, 0, GFX_W - 1, GFX_H - 1);
  gfx_set_colour(15);
  gfx_set_line_style(GFX_SOLID);
  SchemePoint p = lab.scheme.a_outputs[a][j], q = lab.scheme.b_inputs[j][a];
  gfx_line(SCHEME_X + p.x, SCHEME_Y + p.y, SCHEME_X + q.x, SCHEME_Y + q.y);
  std::vector<std::pair<int, int>> pts;
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x)
      if (gfx_get_pixel(x, y) == 15) pts.push_back({x, y});
  gfx_restore(0, 0, keep);
  return pts;
}

TEST_F(Screen, ALinkDrawnBusyThenFreeLeavesNoDash) {
  PathLab lab = lab_with(3, 3, 4, 4);
  draw_scheme(&lab);
  auto pts = link_pixels(lab, 2, 0);  // a long diagonal link
  ASSERT_GT(pts.size(), 40u);
  auto count = [&](int colour) {
    int n = 0;
    for (auto& p : pts) n += gfx_get_pixel(p.first, p.second) == colour;
    return n;
  };
  EXPECT_EQ(count(0), 0);
  draw_link_state(&lab, 2, 0, 0);
  EXPECT_GT(count(0), 10);  // gaps of the dashes
  EXPECT_GT(count(7), 10);
  draw_link_state(&lab, 2, 0, 1);
  EXPECT_EQ(count(0), 0);
}

TEST_F(Screen, ABusyLinkLeavesLaterLinesSolid) {
  PathLab lab = lab_with(2, 2, 2, 2);
  draw_scheme(&lab);
  draw_link_state(&lab, 1, 0, 0);
  gfx_set_colour(14);
  gfx_line(10, 470, 200, 470);
  EXPECT_EQ(count_colour(10, 470, 200, 470, 14), 191);
}

// Rows (or columns) of the rectangle, in screen pixels, that hold a pixel of
// the colour, counted as runs of neighbours: two labels one pixel apart
// give two runs, two that touch give one.
int colour_runs(int left, int top, int right, int bottom, int colour, bool rows) {
  int runs = 0;
  bool in_run = false;
  for (int k = rows ? top : left; k <= (rows ? bottom : right); ++k) {
    bool has = rows ? count_colour(left, k, right, k, colour) > 0 : count_colour(k, top, k, bottom, colour) > 0;
    if (has && !in_run) ++runs;
    in_run = has;
  }
  return runs;
}

// The line numbers stay inside the panel's interior, one pixel clear of its
// frame, and touch no line, circle or other label; the lines keep their
// places (the geometry tests above).
TEST_F(Screen, SchemeLabelsStayInsideThePanelAndApart) {
  const int LABEL = 12, FRAME_GAP = 1;
  struct Case { int sa, sb, ipa, opb; } cases[] = {{6, 5, 10, 10}, {2, 2, 2, 2}, {3, 4, 10, 10}, {4, 2, 3, 10}};
  for (const Case& c : cases) {
    gfx_reset();
    panel_pool_reset();
    PathLab lab = lab_with(c.sa, c.sb, c.ipa, c.opb);
    draw_scheme(&lab);
    const Panel* panel = panel_get(lab.scheme_panel);
    ASSERT_NE(panel, nullptr);
    std::string field = std::to_string(c.sa) + "x" + std::to_string(c.sb) + "x" + std::to_string(c.ipa) + "x" +
                        std::to_string(c.opb);
    int labels = count_colour(0, 0, GFX_W - 1, GFX_H - 1, LABEL);
    EXPECT_GT(labels, 0) << field;
    EXPECT_EQ(count_colour(SCHEME_X, SCHEME_Y, SCHEME_X + SCHEME_W - 1 - FRAME_GAP, SCHEME_Y + panel->h - 1, LABEL),
              labels)
        << field << ": a label outside the panel or on its edge";
    for (int y = SCHEME_Y; y < SCHEME_Y + panel->h; ++y)
      for (int x = SCHEME_X; x < SCHEME_X + SCHEME_W; ++x) {
        if (gfx_get_pixel(x, y) != LABEL) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int n = gfx_get_pixel(x + dx, y + dy);
            EXPECT_TRUE(n == LABEL || n == 0) << field << ": a label touches colour " << n << " at " << x << "," << y;
          }
      }
  }
  // Two lines 6 pixels apart: their two labels stay apart, on every side.
  PathLab lab = lab_with(2, 2, 2, 2);
  draw_scheme(&lab);
  const SchemeGeometry& g = lab.scheme;
  for (int sw = 0; sw < 2; ++sw) {
    SchemePoint in0 = g.a_inputs[sw][0], in1 = g.a_inputs[sw][1];  // labels above, turned upwards
    EXPECT_EQ(colour_runs(SCHEME_X, SCHEME_Y + in0.y - 20, SCHEME_X + in1.x + 10, SCHEME_Y + in0.y - 1, LABEL, false), 2);
    SchemePoint out0 = g.a_outputs[sw][0], out1 = g.a_outputs[sw][1];  // labels left of the lines
    EXPECT_EQ(colour_runs(SCHEME_X, SCHEME_Y + out0.y - 8, SCHEME_X + 19, SCHEME_Y + out1.y + 8, LABEL, true), 2);
    SchemePoint b0 = g.b_inputs[sw][0], b1 = g.b_inputs[sw][1];  // labels right of the lines
    EXPECT_EQ(colour_runs(SCHEME_X + b0.x + 34, SCHEME_Y + b0.y - 8, SCHEME_X + SCHEME_W - 1, SCHEME_Y + b1.y + 8,
                          LABEL, true),
              2);
  }
}

TEST_F(Screen, SetBoxesStandAboveTheirOutputs) {
  PathLab lab = lab_with(2, 2, 2, 3);
  draw_scheme(&lab);
  SchemePoint p = lab.scheme.b_outputs[1][2];  // output 5
  int x = SCHEME_X + p.x, y = SCHEME_Y + p.y;
  EXPECT_EQ(count_colour(x - 6, y - 16, x + 5, y - 4, 10), 0);
  gfx_set_colour(10);
  draw_set(&lab, 5, cp866("Т"));
  EXPECT_EQ(gfx_get_pixel(x - 6, y - 16), 10);  // the box corners
  EXPECT_EQ(gfx_get_pixel(x + 5, y - 4), 10);
  EXPECT_EQ(gfx_get_pixel(x, y - 2), 10);       // the stem
}

}  // namespace
