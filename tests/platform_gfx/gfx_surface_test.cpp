// Pixel-exact checks of the drawing primitives on the surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/gfx.h"

namespace {

// Draws with each primitive on the one global surface and checks the result pixel by pixel. SetUp
// resets the surface, palette, colours and modes, so each test starts from a blank screen with
// colour 15. Checks come in two kinds: single pixels at places worked out by hand, and counts or
// snapshots of the whole surface, which also catch stray pixels elsewhere.
struct Surface : ::testing::Test {
  void SetUp() override { gfx_reset(); }
  static int count_colour(int c) {
    int n = 0;
    for (int i = 0; i < GFX_W * GFX_H; ++i) n += gfx_pixels()[i] == c;
    return n;
  }
  // A copy, so it keeps its contents while the test goes on drawing.
  static std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H); }
};

TEST_F(Surface, ResetGivesBlankScreenStandardPaletteAndDefaults) {
  // Pixel, palette and colour are all changed first, so a reset that did nothing would fail.
  gfx_put_pixel(3, 3, 9);
  gfx_set_palette(1, GfxRgb{1, 2, 3});
  gfx_set_colour(2);
  gfx_reset();
  EXPECT_EQ(count_colour(0), GFX_W * GFX_H);
  EXPECT_EQ(gfx_colour(), 15);
  EXPECT_EQ(gfx_fill_colour(), 15);
  const unsigned expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    GfxRgb c = gfx_palette(i);
    // Packs the colour as red, green, blue: colour 6 with AA, 55, 00 gives 0xAA5500.
    EXPECT_EQ(unsigned(c.r) << 16 | unsigned(c.g) << 8 | c.b, expected[i]) << "colour " << i;
  }
}

TEST_F(Surface, RectangleIncludesBothCornersAndLeavesInsideEmpty) {
  gfx_set_colour(4);
  gfx_rectangle(10, 20, 15, 24);
  for (int x = 10; x <= 15; ++x) {
    EXPECT_EQ(gfx_get_pixel(x, 20), 4);
    EXPECT_EQ(gfx_get_pixel(x, 24), 4);
  }
  for (int y = 20; y <= 24; ++y) {
    EXPECT_EQ(gfx_get_pixel(10, y), 4);
    EXPECT_EQ(gfx_get_pixel(15, y), 4);
  }
  // Both corners count, so the box is 6 wide and 5 high: two rows of 6 and, between them, two
  // columns of 3, 18 pixels in all.
  EXPECT_EQ(count_colour(4), 2 * 6 + 2 * 3);
  EXPECT_EQ(gfx_get_pixel(12, 22), 0);
  EXPECT_EQ(gfx_get_pixel(16, 24), 0);
  EXPECT_EQ(gfx_get_pixel(15, 25), 0);
}

TEST_F(Surface, BarFillsBothCornersInFillColourWithoutOutline) {
  // A line colour unlike the fill colour, so that an outline around the bar would be seen by the
  // last check.
  gfx_set_colour(4);
  gfx_set_fill_colour(3);
  gfx_bar(5, 6, 7, 9);
  // Columns 5 to 7 and rows 6 to 9, both ends included.
  EXPECT_EQ(count_colour(3), 3 * 4);
  EXPECT_EQ(gfx_get_pixel(5, 6), 3);
  EXPECT_EQ(gfx_get_pixel(7, 9), 3);
  EXPECT_EQ(gfx_get_pixel(8, 9), 0);
  EXPECT_EQ(gfx_get_pixel(7, 10), 0);
  EXPECT_EQ(count_colour(4), 0);
}

TEST_F(Surface, SwappedCornersDrawTheSameRectangleAndBar) {
  gfx_rectangle(15, 24, 10, 20);
  gfx_bar(40, 30, 35, 28);
  std::vector<uint8_t> swapped = snapshot();
  gfx_clear();
  gfx_rectangle(10, 20, 15, 24);
  gfx_bar(35, 28, 40, 30);
  EXPECT_EQ(snapshot(), swapped);
}

TEST_F(Surface, CircleOfRadiusOneIsTheFourNeighbours) {
  gfx_set_colour(10);
  gfx_circle(50, 60, 1);
  EXPECT_EQ(count_colour(10), 4);
  EXPECT_EQ(gfx_get_pixel(49, 60), 10);
  EXPECT_EQ(gfx_get_pixel(51, 60), 10);
  EXPECT_EQ(gfx_get_pixel(50, 59), 10);
  EXPECT_EQ(gfx_get_pixel(50, 61), 10);
  // Radius 0 must still mark the centre and not draw nothing.
  gfx_circle(100, 100, 0);
  EXPECT_EQ(gfx_get_pixel(100, 100), 10);
}

TEST_F(Surface, LargerCircleIsSymmetricAndOnItsRadius) {
  gfx_set_colour(1);
  gfx_circle(200, 200, 10);
  EXPECT_EQ(gfx_get_pixel(210, 200), 1);
  EXPECT_EQ(gfx_get_pixel(190, 200), 1);
  EXPECT_EQ(gfx_get_pixel(200, 210), 1);
  EXPECT_EQ(gfx_get_pixel(200, 190), 1);
  EXPECT_EQ(gfx_get_pixel(200, 200), 0);
  for (int y = 185; y <= 215; ++y)
    for (int x = 185; x <= 215; ++x) {
      int c = gfx_get_pixel(x, y);
      // Mirrored about the centre column: 200 + d becomes 200 - d, which is 400 - x.
      EXPECT_EQ(c, gfx_get_pixel(400 - x, y));
      // Swapping x and y mirrors about the diagonal, which works only because the centre has equal
      // coordinates.
      EXPECT_EQ(c, gfx_get_pixel(y, x)) << x << "," << y;
      if (c) {
        int d2 = (x - 200) * (x - 200) + (y - 200) * (y - 200);
        // 81 and 121 are the squares of 9 and 11, so each pixel lies within one step of radius 10.
        EXPECT_GE(d2, 81);
        EXPECT_LE(d2, 121);
      }
    }
}

TEST_F(Surface, PatternF0F0IsFourOnFourOffAlongTheLine) {
  gfx_set_colour(7);
  gfx_set_line_style(0xF0F0);
  // 32 pixels, so the 16-bit pattern is run through twice and its wrap from the last bit to the
  // first is covered.
  gfx_line(100, 50, 131, 50);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(gfx_get_pixel(100 + i, 50), (i / 4) % 2 == 0 ? 7 : 0) << i;
  // The pattern runs from the first end point, whichever way the line goes.
  gfx_line(300, 100, 300, 69);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(gfx_get_pixel(300, 100 - i), (i / 4) % 2 == 0 ? 7 : 0) << i;
}

TEST_F(Surface, PatternIsReadFromBitFifteen) {
  gfx_set_line_style(0x8001);
  // Sixteen pixels, one for each bit; 0x8001 has only the first and the last set.
  gfx_line(0, 0, 15, 0);
  EXPECT_EQ(gfx_get_pixel(0, 0), 15);
  EXPECT_EQ(gfx_get_pixel(15, 0), 15);
  EXPECT_EQ(count_colour(15), 2);
}

TEST_F(Surface, DiagonalAndSteepLinesVisitEveryStepOnce) {
  gfx_line(10, 10, 20, 20);
  // Ten steps and the starting point make 11 pixels.
  EXPECT_EQ(count_colour(15), 11);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(gfx_get_pixel(10 + i, 10 + i), 15);
  gfx_clear();
  gfx_line(5, 0, 7, 9);  // steep: one pixel per row
  EXPECT_EQ(count_colour(15), 10);
  for (int y = 0; y <= 9; ++y) {
    int row = 0;
    for (int x = 0; x < 20; ++x) row += gfx_get_pixel(x, y) != 0;
    EXPECT_EQ(row, 1) << y;
  }
  EXPECT_EQ(gfx_get_pixel(5, 0), 15);
  EXPECT_EQ(gfx_get_pixel(7, 9), 15);
}

TEST_F(Surface, ExclusiveOrTwiceLeavesTheScreenAsItWas) {
  gfx_set_fill_colour(6);
  gfx_bar(0, 0, 200, 200);
  // Gives the background a second colour, so the shapes below are combined with more than one
  // value.
  gfx_set_colour(9);
  gfx_line(3, 3, 30, 30);
  std::vector<uint8_t> before = snapshot();
  gfx_set_write_mode(GFX_XOR);
  gfx_set_colour(5);
  for (int pass = 0; pass < 2; ++pass) {
    gfx_line(0, 100, 300, 150);
    // Shapes that shrink to a point or to a single column must also undo themselves on the second
    // pass.
    gfx_line(50, 50, 50, 50);
    gfx_rectangle(20, 20, 120, 80);
    gfx_rectangle(70, 70, 70, 90);
    gfx_circle(100, 100, 30);
    gfx_circle(100, 100, 1);
    if (pass == 0) {
      EXPECT_NE(snapshot(), before);
      // 6 ^ 5 is 3. Were the corner drawn by both of its sides, the second stroke would bring back
      // 6, and the comparison after both passes would not notice.
      EXPECT_EQ(gfx_get_pixel(120, 80), 6 ^ 5);  // a rectangle corner is drawn once
    }
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Surface, PutPixelIgnoresExclusiveOr) {
  gfx_put_pixel(1, 1, 3);
  gfx_set_write_mode(GFX_XOR);
  // Combined by exclusive or, 3 with 3 would give 0; a plain write leaves 3.
  gfx_put_pixel(1, 1, 3);
  EXPECT_EQ(gfx_get_pixel(1, 1), 3);
}

TEST_F(Surface, SaveAndRestorePutBackExactly) {
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) gfx_put_pixel(100 + x, 100 + y, (x * 7 + y * 3) % 16);
  std::vector<uint8_t> before = snapshot();
  GfxImage saved;
  gfx_save(110, 105, 169, 149, &saved);
  // Both corners are included: 169 - 110 + 1 = 60 columns and 149 - 105 + 1 = 45 rows.
  EXPECT_EQ(saved.width, 60);
  EXPECT_EQ(saved.height, 45);
  EXPECT_EQ(saved.pixels[0], gfx_get_pixel(110, 105));
  // Pixels are stored row by row, so the last one is 44 * 60 + 59 = 2699.
  EXPECT_EQ(saved.pixels[size_t(44) * 60 + 59], gfx_get_pixel(169, 149));
  gfx_set_fill_colour(15);
  // Covers more than the saved area, so the loop can also see that nothing around it is restored.
  gfx_bar(90, 90, 200, 200);
  gfx_restore(110, 105, saved);
  for (int y = 90; y <= 200; ++y)
    for (int x = 90; x <= 200; ++x) {
      bool inside = x >= 110 && x <= 169 && y >= 105 && y <= 149;
      if (inside) EXPECT_EQ(gfx_get_pixel(x, y), before[size_t(y) * GFX_W + x]);
      else EXPECT_EQ(gfx_get_pixel(x, y), 15);
    }
}

TEST_F(Surface, SaveAcrossTheEdgeRestoresOnlyTheScreenPart) {
  gfx_set_fill_colour(2);
  gfx_bar(0, 0, 9, 9);
  GfxImage saved;
  gfx_save(-5, -5, 9, 9, &saved);
  // The saved image keeps its full size of 15 columns, -5 to 9, with the part off the screen held
  // as 0.
  ASSERT_EQ(saved.width, 15);
  EXPECT_EQ(saved.pixels[0], 0);          // off the screen
  EXPECT_EQ(saved.pixels[5 * 15 + 5], 2);  // (0, 0)
  gfx_clear();
  gfx_restore(-5, -5, saved);
  // The 10 by 10 pixels that lie on the screen, and no others.
  EXPECT_EQ(count_colour(2), 100);
  GfxImage broken;
  broken.width = 10;
  broken.height = 10;  // no pixels: refused, nothing drawn
  gfx_restore(0, 0, broken);
  EXPECT_EQ(count_colour(2), 100);
}

// Every primitive with coordinates at and far beyond each edge: nothing is
// written outside the surface (the sanitizer build watches the memory), and
// the visible part lands on the edge rows and columns.
TEST_F(Surface, ClippingAtAllFourEdges) {
  gfx_set_fill_colour(12);
  gfx_set_colour(12);
  // Far enough that far - (-far) is 2^31, which a 32-bit int cannot hold; the lengths of these
  // lines need wider arithmetic.
  const int far = 1 << 30;
  gfx_line(-far, 0, far, 0);
  gfx_line(0, -far, 0, far);
  gfx_line(-10, GFX_H - 1, GFX_W + 10, GFX_H - 1);
  gfx_line(GFX_W - 1, -10, GFX_W - 1, GFX_H + 10);
  gfx_line(-far, -far, far, far);
  gfx_bar(-far, -far, -1, far);
  gfx_bar(GFX_W, -far, far, far);
  gfx_rectangle(-3, -3, GFX_W + 2, GFX_H + 2);  // wholly outside: no pixel
  gfx_circle(-20, 240, 19);                      // wholly outside
  gfx_circle(GFX_W, GFX_H, 5);                   // partly inside
  gfx_text(GFX_W - 4, GFX_H - 4, "WW");
  gfx_text(-far, -far, "W");
  GfxImage img;
  // Only 2 by 2 of these 5 by 5 pixels are on the screen.
  gfx_save(GFX_W - 2, GFX_H - 2, GFX_W + 2, GFX_H + 2, &img);
  gfx_restore(GFX_W - 2, GFX_H - 2, img);
  // Colour 1 is used for these three calls alone, so a count of 0 at the end shows that none of
  // them landed anywhere.
  gfx_put_pixel(GFX_W, 0, 1);
  gfx_put_pixel(-1, 0, 1);
  gfx_put_pixel(0, GFX_H, 1);
  for (int x = 0; x < GFX_W; ++x) {
    EXPECT_EQ(gfx_get_pixel(x, 0), 12);
    EXPECT_EQ(gfx_get_pixel(x, GFX_H - 1), 12);
  }
  for (int y = 0; y < GFX_H; ++y) {
    EXPECT_EQ(gfx_get_pixel(0, y), 12);
    EXPECT_EQ(gfx_get_pixel(GFX_W - 1, y), 12);
  }
  EXPECT_EQ(gfx_get_pixel(GFX_W - 5, GFX_H - 1), 12);
  // Reading off the screen gives 0 even next to an edge column that is drawn in 12.
  EXPECT_EQ(gfx_get_pixel(-1, 5), 0);
  EXPECT_EQ(gfx_get_pixel(GFX_W, 5), 0);
  EXPECT_EQ(count_colour(1), 0);
  EXPECT_EQ(gfx_get_pixel(1, 1), 12);  // the diagonal
  // Next to the diagonal the screen stays blank, so clipping has kept the line's slope and no bar
  // has spilled in.
  EXPECT_EQ(gfx_get_pixel(1, 2), 0);
}

TEST_F(Surface, ColoursKeepFourBitsAndPaletteIndexIsChecked) {
  gfx_set_colour(0x1F);
  EXPECT_EQ(gfx_colour(), 15);
  gfx_put_pixel(0, 0, 0x12);
  // 0x12 keeps its low four bits, which are 2.
  EXPECT_EQ(gfx_get_pixel(0, 0), 2);
  GfxRgb before = gfx_palette(15);
  gfx_set_palette(16, GfxRgb{1, 1, 1});
  gfx_set_palette(-1, GfxRgb{1, 1, 1});
  // An index of -1 cut to four bits would be 15, so this is the entry a wrapped index would have
  // spoiled.
  EXPECT_EQ(gfx_palette(15).r, before.r);
  gfx_set_palette(3, GfxRgb{9, 8, 7});
  EXPECT_EQ(gfx_palette(3).g, 8);
  gfx_reset_palette();
  EXPECT_EQ(gfx_palette(3).g, 0xAA);
}

TEST_F(Surface, DirtyUntilPresentedAndAgainAfterAChange) {
  // Clears whatever the reset in SetUp left, so the checks see only the changes made below.
  gfx_mark_presented();
  EXPECT_FALSE(gfx_dirty());
  gfx_put_pixel(-1, -1, 3);  // off the screen: nothing changed
  EXPECT_FALSE(gfx_dirty());
  gfx_put_pixel(1, 1, 3);
  EXPECT_TRUE(gfx_dirty());
  gfx_mark_presented();
  // No pixel changes here, yet the picture looks different, so it must be shown again.
  gfx_set_palette(0, GfxRgb{1, 2, 3});
  EXPECT_TRUE(gfx_dirty());
}

}  // namespace
