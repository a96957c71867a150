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

  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool") || !have("import")) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    pid = gfx_test_start_xvfb(&display);
    ASSERT_GT(pid, 0) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
  }

  void TearDown() override { gfx_test_stop_xvfb(pid); }
};

TEST_F(Xvfb, WindowShowsTheSurfaceAndDeliversTypedKeys) {
  std::string out = dir.file("demo.out");
  pid_t demo = spawn({GFX_E2E_DEMO, "window"}, {"DISPLAY=" + display}, out);
  ASSERT_TRUE(wait_for_text(out, "ready\n", 15)) << read_all(out);
  std::string win = run_output("xdotool search --sync --name '^gfx e2e$' | head -n 1");
  ASSERT_FALSE(win.empty());
  win.erase(win.find_last_not_of("\n") + 1);
  EXPECT_EQ(run_output("xdotool getwindowgeometry " + win + " | grep Geometry"), "  Geometry: 640x480\n");
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + win).c_str()), 0);
  ASSERT_EQ(std::system("xdotool key x alt+x shift+x shift+1 y n 1 0 Return BackSpace Tab shift+Tab Up Down "
                        "Left Right Home End F1 F2"),
            0);
  ASSERT_EQ(std::system("xdotool type 'ДТ'"), 0);
  const char* expected =
      "ready\n2D 78\n2D 00\n2D 58\n02 21\n15 79\n31 6E\n02 31\n0B 30\n1C 0D\n0E 08\n0F 09\n0F 00\n48 00\n50 00\n"
      "4B 00\n4D 00\n47 00\n4F 00\n3B 00\n3C 00\n00 84\n00 92\n";
  EXPECT_TRUE(wait_for_text(out, expected, 10)) << read_all(out);

  // The window shows exactly the headless snapshot of the same drawing.
  std::string shot = dir.file("shot.png"), snap = dir.file("snap.png");
  ASSERT_EQ(std::system(("import -window " + win + " png:" + shot).c_str()), 0);
  gfx_reset();
  gfx_draw_test_pattern();
  ASSERT_TRUE(gfx_write_png(snap.c_str()));
  std::vector<uint8_t> a, b;
  unsigned aw, ah, bw, bh;
  ASSERT_TRUE(read_png(shot, &a, &aw, &ah));
  ASSERT_TRUE(read_png(snap, &b, &bw, &bh));
  ASSERT_EQ(aw, bw);
  ASSERT_EQ(ah, bh);
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); i += 3) differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  EXPECT_EQ(differ, 0u);

  ASSERT_EQ(std::system("xdotool key Escape"), 0);
  EXPECT_EQ(wait_for(demo, 10), 0) << read_all(out);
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
