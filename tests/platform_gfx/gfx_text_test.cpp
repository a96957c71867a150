// Fonts and text: the 8x8 CP866 font against its Debian file and by the
// bits of a few glyphs, scales, widths, and the stroked font's boxes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

namespace {

struct Text : ::testing::Test {
  void SetUp() override { gfx_reset(); }
  // The 8x8 cell at (x, y) as rows of '#' and '.'.
  static std::vector<std::string> cell(int x, int y, int w = 8, int h = 8) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int c = 0; c < w; ++c) row += gfx_get_pixel(x + c, y + r) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  static int lit_outside(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = 0; y < GFX_H; ++y)
      for (int x = 0; x < GFX_W; ++x)
        if (gfx_get_pixel(x, y) && (x < left || x > right || y < top || y > bottom)) ++n;
    return n;
  }
};

TEST_F(Text, GlyphsByTheirBits) {
  struct Case {
    unsigned char ch;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {0x80, {"...####.", "..##.##.", ".##..##.", ".##..##.", ".######.", ".##..##.", ".##..##.", "........"}},
      {0xDB, {"########", "########", "########", "########", "########", "########", "########", "########"}},
      {0xB0, {"...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#.."}},
      {'1', {"..##....", ".###....", "..##....", "..##....", "..##....", "..##....", "######..", "........"}},
  };
  for (const Case& c : cases) {
    gfx_clear();
    gfx_text(17, 33, std::string(1, char(c.ch)));
    EXPECT_EQ(cell(17, 33), c.rows) << "glyph " << int(c.ch);
    EXPECT_EQ(lit_outside(17, 33, 24, 40), 0);
  }
}

// Every glyph of the embedded font equals the Debian font file.
TEST_F(Text, WholeFontMatchesTheConsoleFontFile) {
  gzFile f = gzopen("/usr/share/consolefonts/alt-8x8.psf.gz", "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[4], font[256 * 8];
  ASSERT_EQ(gzread(f, head, 4), 4);
  ASSERT_EQ(gzread(f, font, sizeof font), int(sizeof font));
  gzclose(f);
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  gfx_text(0, 0, all.substr(0, 80));
  gfx_text(0, 8, all.substr(80, 80));
  gfx_text(0, 16, all.substr(160, 80));
  gfx_text(0, 24, all.substr(240));
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) {
      int x0 = (c % 80) * 8, y = (c / 80) * 8 + r, bits = 0;
      for (int k = 0; k < 8; ++k) bits = bits << 1 | (gfx_get_pixel(x0 + k, y) ? 1 : 0);
      ASSERT_EQ(bits, font[c * 8 + r]) << "glyph " << c << " row " << r;
    }
}

TEST_F(Text, TextIsDrawnInTheColourOverWhatIsThere) {
  gfx_set_fill_colour(1);
  gfx_bar(0, 0, 50, 50);
  gfx_set_colour(14);
  gfx_text(10, 10, cp866("Т"));
  EXPECT_EQ(gfx_get_pixel(11, 10), 14);  // top bar of the letter
  EXPECT_EQ(gfx_get_pixel(10, 10), 1);   // background kept
  EXPECT_EQ(gfx_get_pixel(10, 17), 1);
}

TEST_F(Text, ScaleTwoDoublesEveryBitAndWidthsFollowTheScale) {
  EXPECT_EQ(gfx_text_width("abc"), 24);
  EXPECT_EQ(gfx_text_height("abc"), 8);
  gfx_text(0, 0, "1");
  std::vector<std::string> small = cell(0, 0);
  gfx_clear();
  gfx_set_text_style(GFX_FONT_8X8, GFX_HORIZONTAL, 2);
  EXPECT_EQ(gfx_text_width("abc"), 48);
  EXPECT_EQ(gfx_text_height("abc"), 16);
  EXPECT_EQ(gfx_text_width(""), 0);
  gfx_text(100, 100, "1");
  std::vector<std::string> big = cell(100, 100, 16, 16);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(big[r][c], small[r / 2][c / 2]) << r << "," << c;
  EXPECT_EQ(lit_outside(100, 100, 115, 115), 0);
}

// Upwards text is the horizontal text turned a quarter turn to the left, in
// the box whose top-left corner is the point given.
static void expect_turned(GfxFont font, int size, std::string_view text) {
  gfx_reset();
  gfx_set_text_style(font, GFX_HORIZONTAL, size);
  int w = gfx_text_width(text), h = gfx_text_height(text);
  ASSERT_GT(w, 0);
  gfx_text(100, 100, text);
  std::vector<uint8_t> flat(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H);
  gfx_clear();
  gfx_set_text_style(font, GFX_UPWARDS, size);
  gfx_text(300, 200, text);
  int lit = 0;
  for (int v = 0; v < h + 4; ++v)
    for (int u = 0; u < w; ++u) {
      bool on = flat[size_t(100 + v) * GFX_W + 100 + u] != 0;
      lit += on;
      EXPECT_EQ(gfx_get_pixel(300 + v, 200 + w - 1 - u) != 0, on) << "u " << u << " v " << v;
    }
  EXPECT_GT(lit, 0);
}

TEST_F(Text, UpwardsIsTheQuarterTurn) {
  expect_turned(GFX_FONT_8X8, 1, cp866("Д1"));
  expect_turned(GFX_FONT_SMALL, 4, "10");
  expect_turned(GFX_FONT_SMALL, 4, cp866("ДТ"));
}

TEST_F(Text, SmallFontAtSizeFourFitsItsBox) {
  gfx_set_text_style(GFX_FONT_SMALL, GFX_HORIZONTAL, 4);
  int w = gfx_text_width("10"), h = gfx_text_height("10");
  EXPECT_EQ(w, 2 * gfx_text_width("1"));
  EXPECT_GE(w, 8);   // readable digits, yet small enough for labels
  EXPECT_LE(w, 14);  // two digits fit the 14-pixel gap above a switch input
  EXPECT_GE(h, 5);
  EXPECT_LE(h, 9);
  gfx_text(200, 150, "10");
  EXPECT_EQ(lit_outside(200, 150, 200 + w - 1, 150 + h - 1), 0);
  // The digits reach the top of the box and most of its width.
  int top = GFX_H, left = GFX_W, right = -1;
  for (int y = 150; y < 150 + h; ++y)
    for (int x = 200; x < 200 + w; ++x)
      if (gfx_get_pixel(x, y)) {
        top = std::min(top, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_EQ(top, 150);
  EXPECT_LE(left, 202);
  EXPECT_GE(right, 200 + w - 4);

  gfx_clear();
  gfx_set_text_style(GFX_FONT_SMALL, GFX_UPWARDS, 4);
  gfx_text(50, 60, "10");
  EXPECT_EQ(lit_outside(50, 60, 50 + h - 1, 60 + w - 1), 0);
}

TEST_F(Text, SmallFontHasTheCyrillicLetters) {
  gfx_set_text_style(GFX_FONT_SMALL, GFX_HORIZONTAL, 10);
  // Every letter draws something, and no two letters look the same (Ё and
  // Е excepted: the set draws them alike).
  std::string letters = cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя").str();
  std::vector<std::vector<uint8_t>> seen;
  for (char ch : letters) {
    gfx_clear();
    gfx_text(10, 10, std::string(1, ch));
    std::vector<uint8_t> pic(gfx_pixels(), gfx_pixels() + GFX_W * 60);
    int lit = 0;
    for (uint8_t p : pic) lit += p != 0;
    EXPECT_GT(lit, 20) << "letter " << int(uint8_t(ch));
    for (const auto& other : seen) EXPECT_NE(pic, other) << "letter " << int(uint8_t(ch));
    seen.push_back(pic);
  }
  // Й is И with a breve above it.
  gfx_clear();
  gfx_text(10, 10, cp866("И"));
  std::vector<uint8_t> plain(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H);
  gfx_clear();
  gfx_text(10, 10, cp866("Й"));
  for (size_t i = 0; i < plain.size(); ++i)
    if (plain[i]) {
      ASSERT_NE(gfx_pixels()[i], 0) << "pixel " << i;
    }
  int above = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 60; ++x) above += gfx_get_pixel(x, y) != 0;
  EXPECT_GT(above, 0);
}

}  // namespace
