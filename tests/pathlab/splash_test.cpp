// Reading zaklep.bmp, the tiling geometry, broken files, and the picture on
// the screen after start-up.
#include <unistd.h>

#include <gtest/gtest.h>

#include "pathlab/splash.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"

namespace {

// Adapts the std::string images of bmp_image() to the pointer and length that splash_decode()
// takes, and passes its status back unchanged; pic receives whatever the decoder leaves.
SplashStatus decode(const std::string& image, SplashPicture* pic) {
  // An exactly sized copy, so reading one byte too far is caught by the sanitizers.
  std::vector<uint8_t> bytes(image.begin(), image.end());
  return splash_decode(bytes.data(), bytes.size(), pic);
}

TEST(SplashDecode, PixelsComeOutTopRowFirstForEveryRowPadding) {
  // Rows are padded to four bytes, and the widths vary that padding: 13 pixels need 7 bytes and
  // get 1 more, 100 need 50 and get 2, 1 needs 1 and gets 3, while 160 and 7 fill their rows
  // exactly. 640 x 480 is the largest size accepted; 641 wide or 481 high is refused in the next
  // test.
  const int sizes[][2] = {{160, 120}, {100, 60}, {13, 5}, {1, 1}, {7, 3}, {640, 480}};
  for (auto& sz : sizes) {
    SplashPicture pic;
    ASSERT_EQ(decode(bmp_image(sz[0], sz[1]), &pic), SPLASH_OK) << sz[0];
    ASSERT_EQ(pic.width, sz[0]);
    ASSERT_EQ(pic.height, sz[1]);
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        ASSERT_EQ(pic.pixels[size_t(y) * pic.width + x], bmp_colour(x, y)) << sz[0] << " " << x << "," << y;
  }
  EXPECT_EQ(splash_row_bytes(13), 8);
  EXPECT_EQ(splash_row_bytes(160), 80);
  EXPECT_EQ(splash_row_bytes(1), 4);
}

TEST(SplashDecode, BrokenFilesAreRefused) {
  std::string good = bmp_image(20, 10);
  // A 20-pixel row takes 10 bytes, padded to 12, so ten rows need 120 bytes after the 118 of
  // headers and colour table. One byte less must already count as truncated.
  std::string truncated = good.substr(0, good.size() - 1);
  std::string header_only = good.substr(0, 118);
  // Past the 54 bytes of the two headers but inside the colour table, unlike the cut at 118, which
  // keeps the whole table and no pixels.
  std::string short_header = good.substr(0, 60);
  std::string not_bmp = good;
  not_bmp[0] = 'X';
  std::string top_down = good;
  // The height is a little-endian 32-bit field at offset 22; 0xFFFFFFF6 is -10, which in a BMP
  // means rows stored from the top down.
  top_down[22] = char(0xF6), top_down[23] = char(0xFF), top_down[24] = char(0xFF), top_down[25] = char(0xFF);  // -10
  struct Case {
    const char* what;
    std::string image;
    SplashStatus status;
  };
  // The compressed case keeps four bits per pixel, so the compression field alone has to cause its
  // SPLASH_NOT_4BIT.
  const Case cases[] = {
      {"truncated", truncated, SPLASH_TRUNCATED},
      {"header only", header_only, SPLASH_TRUNCATED},
      {"short header", short_header, SPLASH_TRUNCATED},
      {"empty", "", SPLASH_TRUNCATED},
      {"8-bit", bmp_image(20, 10, 8), SPLASH_NOT_4BIT},
      {"compressed", bmp_image(20, 10, 4, 2), SPLASH_NOT_4BIT},
      {"no signature", not_bmp, SPLASH_NOT_4BIT},
      {"width 0", bmp_image(0, 10), SPLASH_BAD_SIZE},
      {"height 0", bmp_image(20, 0), SPLASH_BAD_SIZE},
      {"too wide", bmp_image(641, 2), SPLASH_BAD_SIZE},
      {"too high", bmp_image(2, 481), SPLASH_BAD_SIZE},
      {"top-down", top_down, SPLASH_BAD_SIZE},
  };
  for (const Case& c : cases) {
    SplashPicture pic;
    EXPECT_EQ(decode(c.image, &pic), c.status) << c.what;
    // A refused file must leave no partly decoded pixels behind.
    EXPECT_TRUE(pic.pixels.empty()) << c.what;
  }
}

// Pictures whose pixels do not start at 118: a longer header, a shorter
// colour table, a gap. The offset field of the file says where they are.
const struct {
  const char* what;
  // With the field at -1 the true offsets are 202, 186, 62 and 124, so a decoder that assumed 118
  // would fail on each of them.
  BmpLayout layout;
} kOtherLayouts[] = {
    {"124-byte header", {124, 16, 0, -1}},
    {"108-byte header", {108, 16, 0, -1}},
    {"two colours in the table", {40, 2, 0, -1}},
    {"a gap before the pixels", {40, 16, 6, -1}},
};

// The size is compared first because the loops index pixels by the expected width and height.
bool picture_is_exact(const SplashPicture& pic, int width, int height) {
  if (pic.width != width || pic.height != height) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pic.pixels[size_t(y) * width + x] != bmp_colour(x, y)) return false;
  return true;
}

TEST(SplashDecode, PixelsStartWhereTheOffsetFieldSays) {
  for (const auto& c : kOtherLayouts) {
    SplashPicture pic;
    ASSERT_EQ(decode(bmp_image(21, 9, 4, 0, -1, c.layout), &pic), SPLASH_OK) << c.what;
    EXPECT_TRUE(picture_is_exact(pic, 21, 9)) << c.what;
  }
}

TEST(SplashDecode, AnOffsetOrHeaderThatCannotBeRightIsRefused) {
  struct Case {
    const char* what;
    BmpLayout layout;
    SplashStatus status;
  };
  // The headers end at 54, or at 138 with the 124-byte one, so offsets 50, 0 and 118 point inside
  // them. Offset 120 leaves 118 of the 120 bytes needed. Adding those 120 to 0x7FFFFFF0 would
  // overflow a signed 32-bit sum.
  const Case cases[] = {
      {"offset inside the headers", {40, 16, 0, 50}, SPLASH_BAD_OFFSET},
      {"offset 0", {40, 16, 0, 0}, SPLASH_BAD_OFFSET},
      {"offset inside a long header", {124, 16, 0, 118}, SPLASH_BAD_OFFSET},
      {"offset past the end", {40, 16, 0, 0x7FFFFFF0}, SPLASH_TRUNCATED},
      {"pixels cut by a late offset", {40, 16, 0, 120}, SPLASH_TRUNCATED},
      {"12-byte header", {12, 16, 0, -1}, SPLASH_NOT_4BIT},
  };
  for (const Case& c : cases) {
    SplashPicture pic;
    EXPECT_EQ(decode(bmp_image(20, 10, 4, 0, -1, c.layout), &pic), c.status) << c.what;
    EXPECT_TRUE(pic.pixels.empty()) << c.what;
  }
}

TEST(SplashRead, ReadsThroughTheFileLayerAndRefusesMissingOrCutFiles) {
  TempDir dir;
  SplashPicture pic;
  EXPECT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_MISSING);
  std::string image = bmp_image(13, 7);
  ASSERT_TRUE(dir.write_file("ZAKLEP.BMP", image));
  ASSERT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_OK);  // DOS names ignore case
  // The last pixel of the bottom row, index 90 of 91; its colour is (12 * 3 + 6) % 16 = 10.
  EXPECT_EQ(pic.pixels[size_t(6) * 13 + 12], bmp_colour(12, 6));
  ASSERT_TRUE(dir.write_file("ZAKLEP.BMP", image.substr(0, image.size() - 3)));
  EXPECT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_TRUNCATED);
  for (const auto& c : kOtherLayouts) {
    ASSERT_TRUE(dir.write_file("ZAKLEP.BMP", bmp_image(13, 7, 4, 0, -1, c.layout)));
    ASSERT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_OK) << c.what;
    EXPECT_TRUE(picture_is_exact(pic, 13, 7)) << c.what;
  }
  ASSERT_TRUE(dir.write_file("ZAKLEP.BMP", bmp_image(13, 7, 4, 0, -1, BmpLayout{40, 16, 0, 40})));
  EXPECT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_BAD_OFFSET);
  // Seven rows of 8 bytes need 56, but from offset 150 only 24 remain of the file's 174.
  ASSERT_TRUE(dir.write_file("ZAKLEP.BMP", bmp_image(13, 7, 4, 0, -1, BmpLayout{40, 16, 0, 150})));
  EXPECT_EQ(splash_read(dir.file("zaklep.bmp"), &pic), SPLASH_TRUNCATED);
}

TEST(SplashTiles, CoverTheScreenRowByRow) {
  std::vector<SplashTile> t = splash_tiles(160, 120);
  ASSERT_EQ(t.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(t[k].x, (k % 4) * 160);
    EXPECT_EQ(t[k].y, (k / 4) * 120);
  }
  t = splash_tiles(100, 60);
  // Seven columns start at 0 to 600 and eight rows at 0 to 420; the rows end exactly at 480, while
  // the last column would run to 700.
  ASSERT_EQ(t.size(), 7u * 8u);
  EXPECT_EQ(t[6].x, 600);  // the last column reaches past the right edge
  EXPECT_EQ(t[6].y, 0);
  EXPECT_EQ(t.back().x, 600);
  EXPECT_EQ(t.back().y, 420);
  EXPECT_EQ(splash_tiles(640, 480).size(), 1u);
  EXPECT_TRUE(splash_tiles(0, 10).empty());
}

// Start-up in a child with this zaklep.bmp (or none); the screen comes back.
int start_with(const std::string* image) {
  TempDir dir;
  if (image) {
    EXPECT_TRUE(dir.write_file("zaklep.bmp", *image));
  }
  // The dump goes beside the temporary folder, not into it, and carries this process's id because
  // the name is built before the child starts.
  std::string dump = dir.path + "/../" + std::to_string(getpid()) + "-splash.dump";
  int status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(Script{}, dump.c_str());
    // Status 1 is kept for a failed show_splash(), so callers expecting 0 also check that it
    // succeeds without a usable picture.
    if (!show_splash()) gfx_exit(1);
    gfx_exit(0);
  });
  int dumped = -1;
  // Brings the child's screen and palette into this process, where the callers inspect them with
  // gfx_get_pixel() and gfx_palette().
  EXPECT_TRUE(gfx_load_dump(dump.c_str(), &dumped));
  std::remove(dump.c_str());
  return status;
}

TEST(SplashScreen, TilesThePictureAndRestoresThePalette) {
  std::string image = bmp_image(100, 60);
  ASSERT_EQ(start_with(&image), 0);
  // The points take in both sides of tile edges and the clipped last column: (613, 77) is pixel
  // (13, 17) of its tile, colour 56 % 16 = 8.
  const int points[][2] = {{0, 0}, {99, 59}, {100, 0}, {613, 77}, {639, 479}, {250, 419}, {5, 420}};
  for (auto& p : points) EXPECT_EQ(gfx_get_pixel(p[0], p[1]), bmp_colour(p[0] % 100, p[1] % 60)) << p[0] << "," << p[1];
  // The pixel checks compare colour numbers only, so the palette needs checks of its own.
  GfxRgb white = gfx_palette(15), blue = gfx_palette(1);
  EXPECT_GT(white.r + white.g + white.b, 600);
  EXPECT_EQ(blue.r, 0);
  EXPECT_GT(blue.b, 100);
}

TEST(SplashScreen, BrokenOrMissingPictureLeavesTheScreenBlack) {
  // The cut file keeps 5000 of 9718 bytes. The other two are filled with colour 9, so anything
  // drawn from them would show against black.
  std::string cut = bmp_image(160, 120).substr(0, 5000), eight_bit = bmp_image(160, 120, 8, 0, 9),
              wide = bmp_image(700, 10, 4, 0, 9);
  const std::string* images[] = {nullptr, &cut, &eight_bit, &wide};
  for (const std::string* image : images) {
    ASSERT_EQ(start_with(image), 0);
    EXPECT_EQ(count_colour(0, 0, GFX_W - 1, GFX_H - 1, 0), GFX_W * GFX_H);
    EXPECT_GT(gfx_palette(15).r, 200);
  }
}

}  // namespace
