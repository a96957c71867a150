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
#include "tests/platform_gfx/gfx_test_pattern.h"
#include "tests/platform_gfx/gfx_test_xvfb.h"
#include "tests/support/child_run.h"

namespace {

using Clock = std::chrono::steady_clock;

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with its output in out_path; env holds "NAME=value" to
// set and "NAME" alone to unset.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out_path) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) {
    size_t eq = e.find('=');
    if (eq == std::string::npos) unsetenv(e.c_str());
    else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  int in = open("/dev/null", O_RDONLY), out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// The child's exit status, or -1 when it is still running after the wait.
int wait_for(pid_t pid, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int st;
  while (Clock::now() < end) {
    if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

std::string read_all(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

bool wait_for_text(const std::string& path, const std::string& text, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (read_all(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string run_output(const std::string& cmd) {
  std::string s;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) s += buf;
    pclose(p);
  }
  return s;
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

// A private X server: Xvfb picks a free display number and tells it.
struct Xvfb : ::testing::Test {
  pid_t pid = -1;
  std::string display;
  TempDir dir;
  const char* screen = "800x600x24";

  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool") || !have("import")) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    pid = gfx_test_start_xvfb(&display, screen);
    ASSERT_GT(pid, 0) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
  }

  void TearDown() override {
    if (demo > 0) {  // a test that stopped half-way leaves no program behind
      kill(demo, SIGKILL);
      waitpid(demo, nullptr, 0);
    }
    gfx_test_stop_xvfb(pid);
  }

  // The test program's exit status once it has ended.
  int wait_demo(double seconds) {
    int status = wait_for(demo, seconds);
    if (status != -1) demo = -1;
    return status;
  }

  // Starts the test program's window and waits until it has drawn; sets
  // demo, out and win (its id for xdotool) and checks its size.
  pid_t demo = -1;
  std::string out, win;
  void open_demo(const char* geometry) {
    out = dir.file("demo.out");
    demo = spawn({GFX_E2E_DEMO, "window"}, {"DISPLAY=" + display}, out);
    ASSERT_TRUE(wait_for_text(out, "ready\n", 15)) << "display " << display << ": " << read_all(out);
    win = run_output("xdotool search --sync --name '^gfx e2e$' | head -n 1");
    win.erase(win.find_last_not_of("\n") + 1);
    ASSERT_FALSE(win.empty());
    EXPECT_EQ(run_output("xdotool getwindowgeometry " + win + " | grep Geometry"),
              std::string("  Geometry: ") + geometry + "\n");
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
size_t shot_differences(const TempDir& dir, const std::string& win, Compare compare) {
  std::string path = dir.file("shot.png");
  size_t differ = SIZE_MAX;
  for (int attempt = 0; attempt < 25 && differ != 0; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<uint8_t> rgb;
    unsigned w = 0, h = 0;
    if (std::system(("import -window " + win + " png:" + path).c_str()) != 0 || !read_png(path, &rgb, &w, &h)) continue;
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
  ASSERT_TRUE(wait_for_text(out, expected, 10)) << read_all(out);
  // xdotool types a Cyrillic letter by mapping it onto a spare key for a
  // moment; on a busy machine the program may look the key up after the
  // mapping is gone, and nothing at all arrives. Such a letter is typed
  // again; what does arrive must be exactly the character with scan code 0.
  const struct {
    const char* letter;
    const char* reported;
  } cyrillic[] = {{"Д", "00 84\n"}, {"Т", "00 92\n"}};
  for (const auto& c : cyrillic) {
    bool arrived = false;
    for (int attempt = 0; attempt < 5 && !arrived; ++attempt) {
      ASSERT_EQ(std::system((std::string("xdotool type ") + c.letter).c_str()), 0);
      arrived = wait_for_text(out, expected + c.reported, 3);
    }
    expected += c.reported;
    ASSERT_TRUE(arrived) << c.letter << ":\n" << read_all(out);
  }
  EXPECT_EQ(read_all(out), expected);
  expected += "01 1B\nstopped\n";

  // The window shows exactly the headless snapshot of the same drawing.
  std::vector<uint8_t> snap = snapshot_rgb(dir);
  ASSERT_FALSE(snap.empty());
  EXPECT_EQ(shot_differences(dir, win, [&](const std::vector<uint8_t>& rgb, unsigned w, unsigned h) {
              return w == GFX_W && h == GFX_H && rgb == snap ? 0 : 1;
            }),
            0u);

  ASSERT_EQ(std::system("xdotool key Escape"), 0);
  EXPECT_EQ(wait_demo(10), 0) << read_all(out);
  EXPECT_EQ(read_all(out), expected);
}

TEST_F(Xvfb, GraphicsStartAgainAfterStopping) {
  std::string out = dir.file("restart.out");
  pid_t p = spawn({GFX_E2E_DEMO, "restart"}, {"DISPLAY=" + display}, out);
  EXPECT_EQ(wait_for(p, 20), 0);
  std::string text = read_all(out);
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
  EXPECT_EQ(shot_differences(dir, win, [&](const std::vector<uint8_t>& shot, unsigned w, unsigned h) {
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
  EXPECT_EQ(shot_differences(dir, win, [&](const std::vector<uint8_t>& shot, unsigned w, unsigned h) {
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
  pid_t p = spawn({GFX_E2E_DEMO, "start"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, out);
  EXPECT_EQ(wait_for(p, 20), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  std::string text = read_all(out);
  size_t at = text.find("error: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GT(text.size(), at + 8) << "no error text";
  EXPECT_EQ(text.find("started"), std::string::npos);
  // A driver that shows nothing, asked for by name, is refused as well.
  p = spawn({GFX_E2E_DEMO, "start"}, {"DISPLAY", "SDL_VIDEODRIVER=offscreen"}, out);
  EXPECT_EQ(wait_for(p, 20), 1);
  EXPECT_NE(read_all(out).find("error: the SDL video driver \"offscreen\" shows no window"), std::string::npos);
  // A test that allows the offscreen driver gets it.
  p = spawn({GFX_E2E_DEMO, "offscreen"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, out);
  EXPECT_EQ(wait_for(p, 20), 0);
  EXPECT_NE(read_all(out).find("started"), std::string::npos);
}

}  // namespace
