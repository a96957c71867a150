// The real pathlab binary in a window on a private Xvfb display, driven by
// xdotool through the title, the set-up, two requests and the result. The
// random state is read off the screen's tables and the clock that gave it is
// found, so the final window can be compared with the headless snapshot of
// the same run. Without a display the program says why and ends with 1.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "pathlab/splash.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"
#include "tests/support/xvfb_display.h"

namespace {

// Starts the binary in `dir` with `display` (empty: no display at all).
pid_t start_lab(const std::string& dir, const std::string& display, const std::string& out_path) {
  std::string display_env = display.empty() ? "DISPLAY" : "DISPLAY=" + display;
  return spawn_program({PATHLAB_BINARY}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", display_env}, out_path, dir);
}

// A screenshot of the window loaded as colour numbers into this process's
// surface (nearest palette colour); false unless it is 640 x 480.
bool load_window(const XvfbDisplay& x, const std::string& win, const std::string& path) {
  if (!xvfb_screenshot(x, win, path)) return false;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) || img.width != GFX_W || img.height != GFX_H)
    return false;
  gfx_reset_palette();
  for (int y = 0; y < GFX_H; ++y)
    for (int x = 0; x < GFX_W; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * GFX_W + x) * 3];
      int best = 0, best_d = 1 << 30;
      for (int c = 0; c < GFX_COLOURS; ++c) {
        GfxRgb q = gfx_palette(c);
        int d = (p[0] - q.r) * (p[0] - q.r) + (p[1] - q.g) * (p[1] - q.g) + (p[2] - q.b) * (p[2] - q.b);
        if (d < best_d) best = c, best_d = d;
      }
      gfx_put_pixel(x, y, best);
    }
  return true;
}

// Types a script's keys from step `from` on, one xdotool call per key. The
// display's keyboard has the Cyrillic letters on keys of their own (see
// xvfb_start), so every key lands however late the window reads it.
bool send(const Script& s, size_t from) {
  for (size_t k = from; k < s.size(); ++k) {
    if (s[k].kind != STEP_KEY) continue;
    uint8_t ch = s[k].key.ch;
    std::string cmd = ch == KEY_ENTER ? "xdotool key Return"
                      : ch == ' '     ? "xdotool key space"
                                      : "xdotool type '" + cp866_to_utf8(std::string(1, char(ch))) + "'";
    if (std::system(cmd.c_str()) != 0) return false;
  }
  return true;
}

// Cell (column, row) of a table whose interior is at (tx, ty) shows `text`.
bool cell_shows(int tx, int ty, int column, int row, std::string_view text) {
  return screen_shows_text(tx + (column + 1) * 14 + 4, ty + (row + 1) * 14 + 4, text, 10);
}

// The three state tables of a 3 x 2 field with 3 inputs and 3 outputs per
// switch as the screen shows them; false unless every cell reads clearly.
bool read_state(int types[3][3], int outs[2][3], int links[3][2]) {
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) {
      bool tone = cell_shows(10, 160, i, a, cp866("Т")), decade = cell_shows(10, 160, i, a, cp866("Д"));
      if (tone == decade) return false;
      types[a][i] = tone;
    }
  for (int b = 0; b < 2; ++b)
    for (int o = 0; o < 3; ++o) {
      bool one = cell_shows(160, 25, o, b, "1"), zero = cell_shows(160, 25, o, b, "0");
      if (one == zero) return false;
      outs[b][o] = one;
    }
  for (int a = 0; a < 3; ++a)
    for (int j = 0; j < 2; ++j) {
      bool one = cell_shows(10, 25, j, a, "1"), zero = cell_shows(10, 25, j, a, "0");
      if (one == zero) return false;
      links[a][j] = one;
    }
  return true;
}

struct Xvfb : ::testing::Test {
  XvfbDisplay x;
  pid_t lab = -1;
  std::string display;
  TempDir dir;

  void SetUp() override {
    if (!xvfb_tools_found()) GTEST_SKIP() << "Xvfb, xdotool, xmodmap or ImageMagick missing";
    ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
    ASSERT_TRUE(xvfb_start(&x)) << "Xvfb did not start";
    display = x.name;
    setenv("DISPLAY", display.c_str(), 1);
  }

  void TearDown() override {
    if (lab > 0 && wait_exit(lab, 0) == -1) kill_child(lab);  // a failed test leaves it running
    xvfb_stop(&x);
  }
};

TEST_F(Xvfb, TitleSetUpTwoRequestsAndTheResult) {
  std::string out = dir.path + ".out";
  lab = start_lab(dir.path, display, out);
  std::string win = xvfb_find_window(x, "^pathlab$", 20);
  ASSERT_FALSE(win.empty()) << file_bytes(out);
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + win).c_str()), 0);

  // The set-up is typed blind: it does not depend on the random state.
  Exercise e = exercise_make(3, 2, 3, 3, {4, 0}, {3, 1}, TimeOfDay{0, 0, 0, 0});
  const std::vector<int> requests = {0, 4};
  Script setup;
  keys_setup(&setup, e, requests);
  timespec before{};
  clock_gettime(CLOCK_REALTIME, &before);
  ASSERT_TRUE(send(setup, 0));
  timespec after{};
  clock_gettime(CLOCK_REALTIME, &after);

  // The state tables: "МСПЛ" at (10, 25), "МС ВЫХ" at (160, 25), "Тип ТА" at (10, 160),
  // read once the window has caught up with the keys.
  int types[3][3], outs[2][3], links[3][2];
  bool decoded = false;
  for (int tries = 0; tries < 50 && !decoded; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(wait_exit(lab, 0), -1) << "the lab ended early: " << file_bytes(out);
    ASSERT_TRUE(load_window(x, win, dir.path + ".state.png"));
    decoded = read_state(types, outs, links);
  }
  ASSERT_TRUE(decoded) << "the state tables are not on the screen";

  // The clock of the seed lies between the two readings; find the hundredth
  // whose random state is the one on the screen.
  bool found = false;
  TimeOfDay clock{};
  for (long long h = (long long)before.tv_sec * 100 - 100; !found && h <= (long long)after.tv_sec * 100 + 200; ++h) {
    time_t secs = time_t(h / 100);
    tm local{};
    localtime_r(&secs, &local);
    TimeOfDay t{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, int(h % 100)};
    Exercise c = exercise_make(3, 2, 3, 3, {4, 0}, {3, 1}, t);
    bool same = true;
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i) same = same && c.types[a][i] == types[a][i];
    for (int b = 0; b < 2; ++b)
      for (int o = 0; o < 3; ++o) same = same && c.outs[b][o] == outs[b][o];
    for (int a = 0; a < 3; ++a)
      for (int j = 0; j < 2; ++j) same = same && c.links[a][j] == links[a][j];
    if (same) found = true, clock = t, e = c;
  }
  ASSERT_TRUE(found) << "no clock gives the state on the screen";

  Script run = setup;
  size_t from = run.size();
  for (int sub : requests) keys_request(&run, &e, sub);
  script_text(&run, "\r");  // the result window's button
  // The headless run of the same keys and clock gives the final window.
  TempDir headless_dir;
  ASSERT_TRUE(headless_dir.copy_files_from(source_path("course").c_str()));
  ASSERT_EQ(run_lab(headless_dir.path, run, clock), PLATFORM_EXIT_SCRIPT_END);
  GfxImage headless;
  gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &headless);

  ASSERT_TRUE(send(run, from));
  size_t differ = 0;
  for (int tries = 0; tries < 50; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(wait_exit(lab, 0), -1) << "the lab ended before the final Enter (its last window: " << dir.path
                                     << ".final.png): " << file_bytes(out);
    ASSERT_TRUE(load_window(x, win, dir.path + ".final.png"));
    GfxImage window;
    gfx_save(0, 0, GFX_W - 1, GFX_H - 1, &window);
    differ = 0;
    for (size_t k = 0; k < window.pixels.size(); ++k) differ += window.pixels[k] != headless.pixels[k];
    if (differ == 0) break;
  }
  EXPECT_EQ(differ, 0u) << "the window, " << dir.path << ".final.png, is not the headless run's";
  ASSERT_EQ(wait_exit(lab, 0), -1) << "the lab ended before the final Enter: " << file_bytes(out);
  EXPECT_TRUE(screen_shows_text(190 + 24, 160 + 5, "0", 10));  // the БЗО panel stays

  ASSERT_EQ(std::system("xdotool key Return"), 0);
  EXPECT_EQ(wait_exit(lab, 10), 0) << file_bytes(out);
  lab = -1;
  std::remove(out.c_str());
  std::remove((dir.path + ".state.png").c_str());
  std::remove((dir.path + ".final.png").c_str());
}

// pathlab DIR in a course folder without zaklep.bmp shows the sample
// course's picture: the rows above the title dialog are the picture's tiles.
TEST_F(Xvfb, SplashFromTheSampleCourseWhenTheFolderHasNone) {
  TempDir bare;  // the course folder, without a picture
  SplashPicture pic;
  ASSERT_EQ(splash_read(source_path("course/zaklep.bmp"), &pic), SPLASH_OK);
  std::vector<SplashTile> tiles = splash_tiles(pic.width, pic.height);
  auto expected = [&](int x, int y) {
    for (const SplashTile& t : tiles)
      if (x >= t.x && x < t.x + pic.width && y >= t.y && y < t.y + pic.height)
        return int(pic.pixels[size_t(y - t.y) * pic.width + (x - t.x)]);
    return -1;
  };
  std::string out = bare.path + ".out";
  lab = spawn_program({PATHLAB_BINARY, bare.path}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY=" + display}, out, "/");
  std::string win = xvfb_find_window(x, "^pathlab$", 20);
  ASSERT_FALSE(win.empty()) << file_bytes(out);
  int rows[] = {2, 40, 120};  // above the title dialog (y 150 to 260)
  bool shown = false;
  int lit = 0;
  for (int tries = 0; tries < 50 && !shown; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(load_window(x, win, bare.path + ".png"));
    int same = 0, total = 0;
    lit = 0;
    for (int y : rows)
      for (int px = 0; px < GFX_W; ++px) {
        ++total;
        if (gfx_get_pixel(px, y) == expected(px, y)) ++same;
        if (expected(px, y) != 0) ++lit;
      }
    shown = same == total;
  }
  EXPECT_GT(lit, 0) << "the picture is black in those rows; the check would prove nothing";
  EXPECT_TRUE(shown) << "the sample course's picture is not on the screen";
  EXPECT_TRUE(bare.list().empty()) << "pathlab wrote into the course folder";
  std::remove(out.c_str());
  std::remove((bare.path + ".png").c_str());
}

// Without a display and without a runtime folder (a lab room's SSH login
// may have neither) the console shows the lab's two lines and nothing of
// the libraries underneath.
TEST(NoDisplay, TheTwoFailureLinesAndStatusOne) {
  TempDir dir;
  std::string out = dir.file("lab.out");
  pid_t lab = spawn_program({PATHLAB_BINARY}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY", "XDG_RUNTIME_DIR"},
                            out, dir.path);
  EXPECT_EQ(wait_exit(lab, 20), 1);
  std::string text = file_bytes(out);
  const std::string head = "Graphics error: ", tail = "\ngraphics are not initialised\n";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  ASSERT_GT(text.size(), head.size() + tail.size()) << text;
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

}  // namespace
