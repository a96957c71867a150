// The window backend end to end: the test program in a window on a private
// Xvfb display, keys typed by xdotool, a screenshot compared with the
// headless snapshot of the same drawing; and starting with no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/platform_gfx/gfx_test_pattern.h"
#include "tests/support/child_run.h"
#include "tests/support/xvfb_display.h"

namespace {

using Clock = std::chrono::steady_clock;

bool wait_for_text(const std::string& path, const std::string& text, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (file_bytes(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool read_png(const std::string& path, std::vector<uint8_t>* rgb, unsigned* w, unsigned* h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  rgb->assign(PNG_IMAGE_SIZE(img), 0);
  *w = img.width;
  *h = img.height;
  return png_image_finish_read(&img, nullptr, rgb->data(), 0, nullptr) != 0;
}

// A private X server of the test's own.
struct Xvfb : ::testing::Test {
  XvfbDisplay x;
  std::string display;
  TempDir dir;
  const char* screen = "800x600x24";

  void SetUp() override {
    if (!xvfb_tools_found()) GTEST_SKIP() << "Xvfb, xdotool, xmodmap or ImageMagick missing";
    ASSERT_TRUE(xvfb_start(&x, screen)) << "Xvfb did not start";
    display = x.name;
    setenv("DISPLAY", display.c_str(), 1);
  }

  void TearDown() override {
    kill_child(demo);  // a test that stopped half-way leaves no program behind
    xvfb_stop(&x);
  }

  // The test program's exit status once it has ended.
  int wait_demo(double seconds) {
    int status = wait_exit(demo, seconds);
    if (status != -1) demo = -1;
    return status;
  }

  // Starts the test program's window and waits until it has drawn; sets
  // demo, out and win (its id for xdotool) and checks its size.
  pid_t demo = -1;
  std::string out, win;
  void open_demo(const char* geometry) {
    out = dir.file("demo.out");
    demo = spawn_program({GFX_E2E_DEMO, "window"}, {"DISPLAY=" + display}, out);
    ASSERT_TRUE(wait_for_text(out, "ready\n", 15)) << "display " << display << ": " << file_bytes(out);
    win = xvfb_find_window(x, "^gfx e2e$");
    ASSERT_FALSE(win.empty());
    std::string info;
    xvfb_xdotool(x, {"getwindowgeometry", win}, &info);
    EXPECT_NE(info.find(std::string("\n  Geometry: ") + geometry + "\n"), std::string::npos) << info;
  }
};

// The headless snapshot of the test picture as RGB.
std::vector<uint8_t> snapshot_rgb(const TempDir& dir) {
  std::string snap = dir.file("snap.png");
  gfx_reset();
  gfx_draw_test_pattern();
  std::vector<uint8_t> rgb;
  unsigned w = 0, h = 0;
  if (!gfx_write_png(snap.c_str()) || !read_png(snap, &rgb, &w, &h) || w != GFX_W || h != GFX_H) rgb.clear();
  return rgb;
}

// Screenshots of the window until compare() finds no difference (the X
// server may still be catching up with a resize), for at most 5 s; returns
// the last count of differences.
template <class Compare>
size_t shot_differences(const XvfbDisplay& x, const TempDir& dir, const std::string& win, Compare compare) {
  std::string path = dir.file("shot.png");
  size_t differ = SIZE_MAX;
  for (int attempt = 0; attempt < 25 && differ != 0; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<uint8_t> rgb;
    unsigned w = 0, h = 0;
    if (!xvfb_screenshot(x, win, path) || !read_png(path, &rgb, &w, &h)) continue;
    differ = compare(rgb, w, h);
  }
  return differ;
}

TEST_F(Xvfb, WindowShowsTheSurfaceAndDeliversTypedKeys) {
  ASSERT_NO_FATAL_FAILURE(open_demo("640x480"));
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + win).c_str()), 0);
  ASSERT_EQ(std::system("xdotool key x alt+x shift+x shift+1 y n 1 0 Return BackSpace Tab shift+Tab Up Down "
                        "Left Right Home End F1 F2"),
            0);
  std::string expected =
      "ready\n2D 78\n2D 00\n2D 58\n02 21\n15 79\n31 6E\n02 31\n0B 30\n1C 0D\n0E 08\n0F 09\n0F 00\n48 00\n50 00\n"
      "4B 00\n4D 00\n47 00\n4F 00\n3B 00\n3C 00\n";
  ASSERT_TRUE(wait_for_text(out, expected, 10)) << file_bytes(out);
  // Cyrillic letters, on keys of their own on the test display, arrive as
  // the character with scan code 0.
  ASSERT_EQ(std::system("xdotool type Д"), 0);
  ASSERT_EQ(std::system("xdotool type Т"), 0);
  ASSERT_EQ(std::system("xdotool type д"), 0);
  expected += "00 84\n00 92\n00 A4\n";
  ASSERT_TRUE(wait_for_text(out, expected, 10)) << file_bytes(out);
  EXPECT_EQ(file_bytes(out), expected);
  expected += "01 1B\nstopped\n";

  // The window shows exactly the headless snapshot of the same drawing.
  std::vector<uint8_t> snap = snapshot_rgb(dir);
  ASSERT_FALSE(snap.empty());
  EXPECT_EQ(shot_differences(x, dir, win, [&](const std::vector<uint8_t>& rgb, unsigned w, unsigned h) {
              return w == GFX_W && h == GFX_H && rgb == snap ? 0 : 1;
            }),
            0u);

  ASSERT_EQ(std::system("xdotool key Escape"), 0);
  EXPECT_EQ(wait_demo(10), 0) << file_bytes(out);
  EXPECT_EQ(file_bytes(out), expected);
}

TEST_F(Xvfb, GraphicsStartAgainAfterStopping) {
  std::string out = dir.file("restart.out");
  pid_t p = spawn_program({GFX_E2E_DEMO, "restart"}, {"DISPLAY=" + display}, out);
  EXPECT_EQ(wait_exit(p, 20), 0);
  std::string text = file_bytes(out);
  size_t first = text.find("started\n");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("started\n", first + 1), std::string::npos) << text;
}

struct LargeXvfb : Xvfb {
  LargeXvfb() { screen = "1400x1100x24"; }
};

// On a screen with room for twice the size the window opens at 1280x960,
// every surface pixel a 2x2 block; made smaller it redraws at scale 1,
// centred on black.
TEST_F(LargeXvfb, WholeScaleFactorAndRedrawAfterResize) {
  ASSERT_NO_FATAL_FAILURE(open_demo("1280x960"));
  std::vector<uint8_t> snap = snapshot_rgb(dir);
  ASSERT_FALSE(snap.empty());
  EXPECT_EQ(shot_differences(x, dir, win, [&](const std::vector<uint8_t>& shot, unsigned w, unsigned h) {
              if (w != 1280 || h != 960) return size_t(1);
              size_t differ = 0;
              for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                  for (int c = 0; c < 3; ++c)
                    differ += shot[(size_t(y) * w + x) * 3 + c] != snap[(size_t(y / 2) * GFX_W + x / 2) * 3 + c];
              return differ;
            }),
            0u);

  ASSERT_EQ(std::system(("xdotool windowsize --sync " + win + " 700 500").c_str()), 0);
  EXPECT_EQ(shot_differences(x, dir, win, [&](const std::vector<uint8_t>& shot, unsigned w, unsigned h) {
              if (w != 700 || h != 500) return size_t(1);
              size_t differ = 0;
              for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) {
                  const uint8_t* p = &shot[(size_t(y) * w + x) * 3];
                  bool inside = x >= 30 && x < 670 && y >= 10 && y < 490;
                  for (int c = 0; c < 3; ++c)
                    differ += inside ? p[c] != snap[(size_t(y - 10) * GFX_W + (x - 30)) * 3 + c] : p[c] != 0;
                }
              return differ;
            }),
            0u);
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + win + " key Escape").c_str()), 0);
  EXPECT_EQ(wait_demo(10), 0);
}

TEST(NoDisplay, StartingGraphicsFailsAtOnceWithAnErrorText) {
  TempDir dir;
  std::string out = dir.file("start.out");
  auto start = Clock::now();
  pid_t p = spawn_program({GFX_E2E_DEMO, "start"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, out);
  EXPECT_EQ(wait_exit(p, 20), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  std::string text = file_bytes(out);
  size_t at = text.find("error: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GT(text.size(), at + 8) << "no error text";
  EXPECT_EQ(text.find("started"), std::string::npos);
  // A driver that shows nothing, asked for by name, is refused as well.
  p = spawn_program({GFX_E2E_DEMO, "start"}, {"DISPLAY", "SDL_VIDEODRIVER=offscreen"}, out);
  EXPECT_EQ(wait_exit(p, 20), 1);
  EXPECT_NE(file_bytes(out).find("error: the SDL video driver \"offscreen\" shows no window"), std::string::npos);
  // A test that allows the offscreen driver gets it.
  p = spawn_program({GFX_E2E_DEMO, "offscreen"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, out);
  EXPECT_EQ(wait_exit(p, 20), 0);
  EXPECT_NE(file_bytes(out).find("started"), std::string::npos);
}

}  // namespace
