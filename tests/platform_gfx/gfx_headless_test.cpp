// The headless backend and the console edge, each run in a child process as
// a lab's main sequence would be.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/base/script.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/support/child_run.h"

namespace {

// Runs headless sessions and console calls in child processes, because a session can end by
// exiting, and checks the exit status, the captured output and the dump file. The parent then
// loads that dump and compares it with its own surface or with a drawing made afresh. The gfx
// calls take no handle and share one surface and palette, so the parent resets them before it
// loads or draws. The PNG tests draw in the parent and decode the written file with libpng. Keys
// are printed scan code first, in hex, which is the form the output checks search for.
void print_key(Key k) { std::printf("[%02X %02X]", k.scan, k.ch); }

// A small drawing that touches the palette too.
void draw_picture() {
  gfx_set_fill_colour(1);
  gfx_bar(10, 10, 100, 60);
  gfx_set_colour(14);
  gfx_rectangle(5, 5, 105, 65);
  gfx_text(20, 20, cp866("Тест"));
  // Colour 2 leaves its standard value here, so a dump that lost the palette shows up. The pixel
  // drawn in it sits at the last column and row, the very end of the surface.
  gfx_set_palette(2, GfxRgb{0x12, 0x34, 0x56});
  gfx_put_pixel(639, 479, 2);
}

struct Headless : ::testing::Test {
  TempDir dir;
  // Built from dir, so dir has to stay declared above it: members are initialised in the order of
  // declaration.
  std::string dump = dir.file("screen.dump");
  std::string out;
};

TEST_F(Headless, ScriptKeysInOrderThenUsedUpScriptEndsWithTheDump) {
  Script s;
  script_text(&s, "xД");
  script_clock(&s, 10, 20, 30);
  script_ext(&s, SC_UP);
  script_key(&s, Key{KEY_ENTER, SC_ENTER});
  // The loop in the child has no way out of its own; the run ends inside gfx_read_key() once the
  // script is used up, and the status tells the parent so.
  int status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(s, dump.c_str());
    std::string err;
    if (!gfx_start("test", &err)) std::exit(1);
    draw_picture();
    for (;;) {
      Key k = gfx_read_key();
      print_key(k);
      // Read after each key, so the output shows from which key on the scripted time holds. The
      // script sets 10:20:30 and the print shows 10:20.
      TimeOfDay t = clock_now();
      std::printf("%02d:%02d ", t.hour, t.minute);
    }
  }, &out);
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
  // Script keys arrive as the script holds them, scan code and character.
  EXPECT_EQ(out.substr(0, 7), "[2D 78]") << out;
  // The Cyrillic letter comes with its CP866 code 0x84 and the scan code 0x26 of the key it shares
  // with Latin L.
  EXPECT_NE(out.find("[26 84]"), std::string::npos) << out;
  EXPECT_NE(out.find("[48 00]10:20"), std::string::npos) << out;  // the clock step came before Up
  EXPECT_NE(out.find("[1C 0D]10:20"), std::string::npos) << out;

  // Blanks the parent's surface, so that what is compared below can only have come from the dump.
  gfx_reset();
  int dumped = 0;
  ASSERT_TRUE(gfx_load_dump(dump.c_str(), &dumped));
  EXPECT_EQ(dumped, PLATFORM_EXIT_SCRIPT_END);
  // Pixels and palette entry are copied out before the next gfx_reset(), which wipes both.
  std::vector<uint8_t> loaded(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H);
  GfxRgb p2 = gfx_palette(2);
  gfx_reset();
  draw_picture();
  EXPECT_EQ(loaded, std::vector<uint8_t>(gfx_pixels(), gfx_pixels() + GFX_W * GFX_H));
  // Red and blue differ in this colour, so swapped channels would fail one of the two checks.
  EXPECT_EQ(p2.r, 0x12);
  EXPECT_EQ(p2.b, 0x56);
}

TEST_F(Headless, ExitStatusAndPollingAtTheEndOfTheScript) {
  struct Case {
    int how;  // 0 gfx_exit(3), 1 polling a used-up script, 2 main returns
    // status is what the process returns, dumped what the dump file records. They differ when main
    // simply returns: the process gives 0, the dump holds -1.
    int status, dumped;
  };
  for (Case c : {Case{0, 3, 3}, Case{1, PLATFORM_EXIT_SCRIPT_END, PLATFORM_EXIT_SCRIPT_END}, Case{2, 0, -1}}) {
    // The cases share one file name; a dump left by the case before must not pass for this one's.
    std::remove(dump.c_str());
    int status = run_in_child(dir.path.c_str(), [&] {
      gfx_use_headless(Script{}, dump.c_str());
      gfx_start("test", nullptr);
      gfx_put_pixel(1, 1, 9);
      if (c.how == 0) gfx_exit(3);
      // The body is empty, so only the backend can end this loop, by ending the process when a
      // used-up script is polled.
      if (c.how == 1) while (!gfx_key_waiting()) {}
    });
    EXPECT_EQ(status, c.status) << c.how;
    // A start value that no case expects, so a status that was never filled in is noticed.
    int dumped = 12345;
    gfx_reset();
    ASSERT_TRUE(gfx_load_dump(dump.c_str(), &dumped)) << c.how;
    EXPECT_EQ(dumped, c.dumped);
    EXPECT_EQ(gfx_get_pixel(1, 1), 9);
  }
}

TEST_F(Headless, FailMessageIsTheStartError) {
  int status = run_in_child(dir.path.c_str(), [&] {
    // The third argument makes gfx_start() return false with this text in err; the child passes it
    // on through its output and exit status 1.
    gfx_use_headless(Script{}, dump.c_str(), "no adapter here");
    std::string err;
    if (!gfx_start("test", &err)) {
      std::printf("Graphics error: %s", err.c_str());
      std::exit(1);
    }
  }, &out);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Graphics error: no adapter here");
}

TEST_F(Headless, LoadDumpRefusesBrokenFilesAndKeepsTheSurface) {
  // Makes one valid dump, which the broken variants below are cut and patched from.
  int status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(Script{}, dump.c_str());
    gfx_start("test", nullptr);
    gfx_exit(0);
  });
  ASSERT_EQ(status, 0);
  std::string good;
  ASSERT_TRUE(dir.read_file("screen.dump", &good));
  std::string bad_index = good;
  // The last byte of the file is a pixel, and 0x10 is 16, one more than the highest colour index
  // 15.
  bad_index[good.size() - 1] = char(0x10);
  // In order: empty, cut at 100 bytes, one byte short, one byte too long, the first eight bytes
  // replaced, and a colour index out of range.
  const std::string broken[] = {"", good.substr(0, 100), good.substr(0, good.size() - 1), good + "x",
                                "GFXDUMP2" + good.substr(8), bad_index};
  for (const std::string& b : broken) {
    ASSERT_TRUE(dir.write_file("bad.dump", b));
    gfx_reset();
    // The 7 here and the 99 in st are marks. Both must survive a refused file, so the loader may
    // not touch the surface or the status before it has accepted the whole of it.
    gfx_put_pixel(0, 0, 7);
    int st = 99;
    EXPECT_FALSE(gfx_load_dump(dir.file("bad.dump").c_str(), &st)) << b.size();
    EXPECT_EQ(gfx_get_pixel(0, 0), 7);
    EXPECT_EQ(st, 99);
  }
  EXPECT_FALSE(gfx_load_dump(dir.file("missing.dump").c_str(), nullptr));
}

TEST_F(Headless, PngHoldsTheSurfaceThroughThePalette) {
  gfx_reset();
  draw_picture();
  std::string path = dir.file("shot.png");
  ASSERT_TRUE(gfx_write_png(path.c_str()));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  ASSERT_EQ(img.width, unsigned(GFX_W));
  ASSERT_EQ(img.height, unsigned(GFX_H));
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which takes the bytes per pixel from it: 640 * 480 * 3 = 921600.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x) {
      GfxRgb c = gfx_palette(gfx_get_pixel(x, y));
      const uint8_t* p = &rgb[(size_t(y) * GFX_W + x) * 3];
      // An ASSERT, so a wrong picture stops at its first bad pixel and does not print a message
      // for each one.
      ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b) << x << "," << y;
    }
  EXPECT_FALSE(gfx_write_png(dir.file("no/such/folder.png").c_str()));
}

// The icons' writer: a corner of the surface, each pixel a scale x scale
// block; a rectangle reaching off the screen or a scale out of range is
// refused and leaves no file.
TEST_F(Headless, PngAreaEnlargesEachPixelOfTheRectangle) {
  gfx_reset();
  draw_picture();
  // The corner takes in part of the outline, the bar and the background, and left and top differ
  // so that swapped offsets show. The file is 90 by 60 pixels.
  const int left = 4, top = 6, w = 30, h = 20, scale = 3;
  std::string path = dir.file("area.png");
  ASSERT_TRUE(gfx_write_png_area(path.c_str(), left, top, w, h, scale));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  ASSERT_EQ(img.width, unsigned(w * scale));
  ASSERT_EQ(img.height, unsigned(h * scale));
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  for (int y = 0; y < h * scale; ++y)
    for (int x = 0; x < w * scale; ++x) {
      // Whole division maps a block back to its pixel: x = 89 gives 29, so surface column 33.
      GfxRgb c = gfx_palette(gfx_get_pixel(left + x / scale, top + y / scale));
      const uint8_t* p = &rgb[(size_t(y) * w * scale + x) * 3];
      ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b) << x << "," << y;
    }
  // The rectangles reach one pixel past the left, right or bottom edge (635 + 6 = 641 columns, 475
  // + 6 = 481 rows) or have no width; the last two have scales 0 and 17.
  struct Bad { int left, top, w, h, scale; } bad[] = {
      {-1, 0, 10, 10, 1}, {0, 0, GFX_W + 1, 10, 1}, {GFX_W - 5, 0, 6, 10, 1}, {0, GFX_H - 5, 10, 6, 1},
      {0, 0, 0, 10, 1},   {0, 0, 10, 10, 0},        {0, 0, 10, 10, 17}};
  for (const Bad& b : bad) {
    std::string out = dir.file("bad.png");
    EXPECT_FALSE(gfx_write_png_area(out.c_str(), b.left, b.top, b.w, b.h, b.scale)) << b.left << " " << b.scale;
    EXPECT_FALSE(dir.exists("bad.png"));
  }
}

TEST_F(Headless, ConsoleWaitTakesTheScriptKeyAndWriteLineIsUtf8) {
  Script s;
  // Key takes the character first and the scan code second, while print_key() shows them the other
  // way round, hence "[10 71]" below.
  script_key(&s, Key{'q', 0x10});
  int status = run_in_child(dir.path.c_str(), [&] {
    gfx_use_headless(s, dump.c_str());
    console_write_line(cp866("   │ Нажмите ╒═╕ N%  1"));
    print_key(console_wait_key());
    console_wait_key();  // the script is used up: the run ends here
    std::printf("not reached");
  }, &out);
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(out, "   │ Нажмите ╒═╕ N%  1\n[10 71]");
}

// A terminal whose locale is not UTF-8 gets the line in its own character
// set, '?' for what the set lacks (the glyph of byte 1). The locales are
// made for the test in its own folder.
TEST(Console, WriteLineInTheCharacterSetOfTheLocale) {
  if (std::system("command -v localedef >/dev/null 2>&1 && test -e /usr/share/i18n/locales/ru_RU") != 0)
    GTEST_SKIP() << "localedef or the ru_RU locale source is missing";
  TempDir locales;
  const struct {
    // The character map for localedef, and also the tail of the locale's name.
    const char* charmap;
    const char* bytes;
  } cases[] = {
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4 ? N%\n"},
      {"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2 ? N%\n"},
      {"IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2 ? N%\n"},
      {"UTF-8", "Привет ☺ N%\n"},  // the machine's own C.UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charmap);
    bool utf8 = std::string(c.charmap) == "UTF-8";
    std::string name = utf8 ? "C.UTF-8" : std::string("ru_RU.") + c.charmap;
    std::string make = "localedef -c -i ru_RU -f " + std::string(c.charmap) + " '" + locales.file(name) + "'";
    if (!utf8) {
      // With -c, localedef may write the locale and still return a failure status because of
      // warnings, so an existing folder counts as success.
      ASSERT_EQ(std::system((make + " >/dev/null 2>&1 || test -d '" + locales.file(name) + "'").c_str()), 0);
    }
    std::string out;
    int status = run_in_child(locales.path.c_str(), [&] {
      // Set in the child only, before the line is written, so the parent's environment stays as it
      // was for the next case.
      setenv("LOCPATH", locales.path.c_str(), 1);
      setenv("LC_ALL", name.c_str(), 1);
      // Byte 1 is added after the conversion. It comes out as a smiling face in UTF-8 and as '?'
      // in the three single-byte sets.
      console_write_line(std::string(cp866("Привет ")) + "\x01 N%");
      // The C library keeps a block for a LOCPATH locale that the leak
      // checker at exit would count as lost; the child ends without it.
      std::fflush(stdout);
      _exit(0);
    }, &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Console, WaitWithoutATerminalReturnsAtOnce) {
  TempDir dir;
  std::string out;
  auto start = std::chrono::steady_clock::now();
  int status = run_in_child(dir.path.c_str(), [&] {  // standard input is /dev/null
    Key k = console_wait_key();
    std::printf("%d %d", k.ch, k.scan);
  }, &out, 10);
  EXPECT_EQ(status, 0);
  // With no key to be had, both the character and the scan code are 0.
  EXPECT_EQ(out, "0 0");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // did not hang
}

}  // namespace
