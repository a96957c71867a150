/*
 * Drives the screen kit in-process and judges it by the values it records and the pixels it leaves
 * on the drawing surface. The window registry, the text scale and that surface are global, so the
 * fixture resets them before each test and window indexes start from 0. Several tests take a
 * whole-screen snapshot, make a call and compare, which catches stray drawing as well as missing
 * drawing. The last test also needs scripted keys queued and graphics started before it opens the
 * error boxes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/script.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "scanlab/scan_dialogue.h"
#include "scanlab/screen_kit.h"
#include "scanlab/screen_layout.h"

namespace {

struct KitTest : ::testing::Test {
  void SetUp() override {
    gfx_reset();
    window_registry_clear();
    kit_set_text_scale(1);
  }
  static std::vector<uint8_t> screen() { return std::vector<uint8_t>(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H); }
  // Both ends are inclusive, so a cell 8 pixels wide spans x to x + 7.
  static int count(int left, int top, int right, int bottom, int colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += gfx_get_pixel(x, y) == colour;
    return n;
  }
};

}  // namespace

TEST_F(KitTest, RegisterWindowRecordsAndDraws) {
  ASSERT_TRUE(register_window(100, 100, 300, 200, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_BLACK, 5));
  const TextWindow& w = window_registry().windows[0];
  // The text area starts 2 * 5 + 1 pixels inside the frame for a border of 5: 100 + 11 = 111 on
  // the left and top, 300 - 11 = 289 and 200 - 11 = 189 on the far sides.
  EXPECT_EQ(w.left, 111);
  EXPECT_EQ(w.top, 111);
  EXPECT_EQ(w.right, 289);
  EXPECT_EQ(w.bottom, 189);
  EXPECT_EQ(w.cell_w, 8);
  EXPECT_EQ(w.cell_h, 9);
  EXPECT_EQ(w.text_colour, COLOUR_BLACK);
  EXPECT_EQ(w.back_colour, COLOUR_CYAN);
  // Outline, band, inner outline, area; a corner line from inner to outer corner.
  EXPECT_EQ(gfx_get_pixel(100, 150), COLOUR_LIGHT_RED);
  EXPECT_EQ(gfx_get_pixel(102, 150), COLOUR_LIGHT_GREEN);
  EXPECT_EQ(gfx_get_pixel(105, 150), COLOUR_LIGHT_RED);
  EXPECT_EQ(gfx_get_pixel(106, 150), COLOUR_CYAN);
  EXPECT_EQ(gfx_get_pixel(102, 102), COLOUR_LIGHT_RED);
  EXPECT_EQ(gfx_get_pixel(298, 198), COLOUR_LIGHT_RED);
  EXPECT_EQ(gfx_get_pixel(103, 102), COLOUR_LIGHT_GREEN);

  kit_set_text_scale(2);
  ASSERT_TRUE(register_window(0, 0, 50, 50, 1, 2, 3, 4, 2));
  EXPECT_EQ(window_registry().windows[1].cell_w, 16);
  EXPECT_EQ(window_registry().windows[1].cell_h, 17);
}

TEST_F(KitTest, RefusedWindowsDrawNothing) {
  std::vector<uint8_t> blank = screen();
  // With a border of 5 the inner edges would cross: 100 + 5 = 105 on the left, 109 - 5 = 104 on
  // the right.
  EXPECT_FALSE(register_window(100, 100, 109, 300, 12, 10, 3, 0, 5));  // no room inside the border
  EXPECT_FALSE(register_window(100, 100, 300, 100, 12, 10, 3, 0, 5));
  EXPECT_FALSE(register_window(300, 100, 100, 300, 12, 10, 3, 0, 5));  // left of its own left edge
  EXPECT_EQ(window_registry().count, 0);
  EXPECT_EQ(screen(), blank);
  for (int i = 0; i < WINDOW_MAX; ++i) ASSERT_TRUE(register_window(0, 0, 20, 20, 12, 10, 3, 0, 1)) << i;
  std::vector<uint8_t> full = screen();
  // A full registry must refuse before drawing, or the screen would show a window that has no
  // entry.
  EXPECT_FALSE(register_window(200, 200, 300, 300, 12, 10, 3, 0, 5));
  EXPECT_EQ(window_registry().count, WINDOW_MAX);
  EXPECT_EQ(screen(), full);
}

TEST_F(KitTest, CellTextSpacesClearCells) {
  ASSERT_TRUE(register_window(0, 0, 300, 100, COLOUR_LIGHT_RED, COLOUR_LIGHT_GREEN, COLOUR_CYAN, COLOUR_BLACK, 5));
  cell_text(2, 1, cp866("ABCDE"), 0);
  // Column 2, row 1 of a text area starting at 11: x = 11 + 16 = 27 and y = 11 + 9 = 20.
  int x = 11 + 2 * 8, y = 11 + 9;
  EXPECT_GT(count(x, y, x + 39, y + 7, COLOUR_BLACK), 20);
  int old_colour = gfx_colour();
  cell_text(2, 1, cp866("   "), 0);
  EXPECT_EQ(count(x, y, x + 23, y + 7, COLOUR_CYAN), 24 * 8);  // three cells cleared
  EXPECT_GT(count(x + 24, y, x + 39, y + 7, COLOUR_BLACK), 5);  // D and E stay
  EXPECT_EQ(gfx_colour(), old_colour);
}

TEST_F(KitTest, BzoNumbersStayInsideTheStrip) {
  build_fixed_screen();
  std::vector<uint8_t> before = screen();
  ScanExercise ex;
  ex.bzo_count = 30;
  for (int p = 0; p < ex.bzo_count; ++p) ex.bzo[p] = 100;
  bzo_draw(ex, 0);
  // Place 24 is column 70 of the strip's text area (x = 48 + 560).
  EXPECT_GT(count(608, 339, 631, 346, COLOUR_BLACK), 10);
  // Nothing past it: the border and the screen edge keep their colours.
  std::vector<uint8_t> after = screen();
  // These two loops leave one region free to change: rows 339 to 346, left of x = 632, where the
  // last "100" ends (608 + 3 * 8 - 1 = 631).
  for (int y = 328; y <= 355; ++y)
    for (int x = 632; x < GFX_W; ++x) EXPECT_EQ(after[y * GFX_W + x], before[y * GFX_W + x]) << x << "," << y;
  for (int y = 0; y < GFX_H; ++y) {
    if (y >= 339 && y <= 346) continue;
    for (int x = 0; x < GFX_W; ++x) ASSERT_EQ(after[y * GFX_W + x], before[y * GFX_W + x]) << x << "," << y;
  }
}

TEST_F(KitTest, GridPlaces) {
  // R and L are the inputs, the rest is expected output. In each case row0 is m + 6, row1 lies h -
  // 6 below it and col0 is n + 10; the first gives 35 + 6 = 41, 41 + 72 = 113 and 24 + 10 = 34.
  struct Case { int R, L, h, m, w, n, row0, row1, col0; } cases[] = {
      {2, 3, 78, 35, 48, 24, 41, 113, 34},
      {10, 10, 15, 3, 14, 7, 9, 18, 17},
      {3, 7, 52, 22, 20, 10, 28, 74, 20},
  };
  for (const Case& c : cases) {
    MatrixGrid g;
    matrix_grid_set_rows(&g, c.R);
    matrix_grid_set_cols(&g, c.L);
    EXPECT_EQ(g.h, c.h);
    EXPECT_EQ(g.m, c.m);
    EXPECT_EQ(g.w, c.w);
    EXPECT_EQ(g.n, c.n);
    EXPECT_EQ(matrix_grid_row_y(g, 0), c.row0);
    EXPECT_EQ(matrix_grid_row_y(g, 1), c.row1);
    EXPECT_EQ(matrix_grid_col_x(g, WIN_MSKT_OLD, 0), c.col0);
    EXPECT_EQ(matrix_grid_col_x(g, WIN_COC2, 0), c.col0 - 10 + 484);
  }
}

// The info panel's count after wrong answers, with error boxes closed by a
// script of keys in this process.
TEST_F(KitTest, ErrorCountRedrawnWholeAndCapped) {
  Script keys;
  // One key for each count_error call below: one for the step to 110 and three in the loop at the
  // limit.
  for (int i = 0; i < 4; ++i) script_key(&keys, Key{' ', 0x39});
  gfx_use_headless(keys, nullptr);
  std::string error;
  ASSERT_TRUE(gfx_start("scanlab", &error)) << error;
  build_fixed_screen();
  info_panel(0, 2, 3);

  ScanDialogue d;
  d.error_count = 109;
  count_error(&d);
  EXPECT_EQ(d.error_count, 110);
  // The count's place holds "110" on its cleared cells and nothing of "109".
  std::vector<uint8_t> shown = screen();
  // Repainting the place from scratch must change nothing; the blocks go first because they would
  // cover the digits.
  kit_blocks(580, 213, COLOUR_LIGHT_GREY, 3);
  kit_number(580, 213, COLOUR_BLACK, 110);
  EXPECT_EQ(screen(), shown);

  // A 16-bit count stops at its largest value instead of wrapping negative.
  d.error_count = INT16_MAX - 1;
  // The first call reaches 32767 and the other two must leave it there.
  for (int n = 0; n < 3; ++n) count_error(&d);
  EXPECT_EQ(d.error_count, INT16_MAX);
  EXPECT_STREQ(grade_for(d.error_count).line1, cp866("Вы плохо подгототвлены").bytes);
  gfx_stop();
}
