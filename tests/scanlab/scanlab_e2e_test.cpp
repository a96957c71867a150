// The real scanlab binary: its console title and graphics failure in a
// terminal (tmux), and its window under Xvfb driven by xdotool through a
// whole exercise, compared with the headless run of the same keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/scanlab/scan_display.h"
#include "tests/scanlab/scan_screen.h"
#include "tests/scanlab/scan_script.h"
#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"

#ifndef SCANLAB_BINARY
#error SCANLAB_BINARY must name the scanlab executable
#endif

namespace {

using namespace std::chrono_literals;

}  // namespace

TEST(ScanlabE2E, ConsoleTitleAndNoDisplay) {
  TempDir dir;
  TmuxSession t;
  // No display to reach, and no driver named: the drivers that show no
  // window (offscreen, dummy, evdev) are never taken on their own.
  std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + std::string(SCANLAB_BINARY) +
                    "'; echo status=$?; sleep 60";
  ASSERT_TRUE(t.start(dir.path, run, 100, 50));
  ASSERT_TRUE(wait_for([&] { return t.capture().find("Нажмите  любую  клавишу") != std::string::npos; }, 10s))
      << t.capture();
  std::string screen = t.capture();
  const char* lines[] = {
      "   ╒══════════════════════════════════════════════════╕",
      "   │   Л а б о р а т о р н а я   р а б о т а  N%  1   │",
      "   │                   по   курсу                     │",
      "   │           Ц И Ф Р О В Ы Е   С И С Т Е М          │",
      "   │                    Часть  2.                     │",
      "   │                    < ТЕМА >                      │",
      "   │              Программная  организация            │",
      "   │                  процесса  ввода                 │",
      "   ╘══════════════════════════════════════════════════╛\n\n   ╒═",
      "   │            Нажмите  любую  клавишу               │",
  };
  for (const char* l : lines) EXPECT_NE(screen.find(l), std::string::npos) << l << "\n" << screen;
  EXPECT_EQ(screen.find("Graphics error"), std::string::npos);  // still waiting for the key

  t.keys({"a"});
  ASSERT_TRUE(wait_for([&] { return t.capture().find("Press any key to halt.") != std::string::npos; }, 10s))
      << t.capture();
  screen = t.capture();
  EXPECT_NE(screen.find("клавишу               │\n   ╘═"), std::string::npos);
  EXPECT_NE(screen.find("\n\nGraphics error: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nError code =-2\nPress any key to halt.\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("status="), std::string::npos);  // waits for the key

  t.keys({"q"});
  EXPECT_TRUE(wait_for([&] { return t.capture().find("status=1") != std::string::npos; }, 10s)) << t.capture();
}

// ---------------------------------------------------------------------------
// Xvfb

namespace {

// The xdotool name of a key in a script.
std::string xdotool_name(Key k) {
  switch (k.ch) {
    case '\r': return "Return";
    case ' ': return "space";
    case '.': return "period";
    case ',': return "comma";
    default: return std::string(1, char(k.ch));
  }
}

}  // namespace

TEST(ScanlabE2E, WindowThroughTheWorkedExercise) {
  ScanScript s = scan_script("0.5", 2, 3);
  size_t summary = s.marks.at("summary");

  // The headless run of the same keys, up to the summary.
  TempDir dir;
  ScanScreen headless = run_scanlab(Script(s.keys.begin(), s.keys.begin() + long(summary)));
  ASSERT_TRUE(headless.have_dump);
  std::string expected_png = dir.file("headless.png");
  ASSERT_TRUE(gfx_write_png(expected_png.c_str()));

  XvfbDisplay x;
  ASSERT_TRUE(xvfb_start(&x)) << "Xvfb did not start";
  pid_t lab = start_scanlab_on(x, SCANLAB_BINARY, dir.path.c_str());
  ASSERT_GT(lab, 0);
  std::string id = find_scanlab_window(x, 15s);
  ASSERT_FALSE(id.empty()) << "no scanlab window";
  shell_output(display_env(x) + "xdotool windowfocus --sync " + id + " 2>/dev/null");

  // The title key is skipped: with no terminal the title wait returns at once.
  std::string keys;
  for (size_t i = 1; i < summary; ++i) {
    keys += ' ';
    keys += xdotool_name(s.keys[i].key);
  }
  int st = -1;
  shell_output(display_env(x) + "xdotool key --delay 30" + keys, &st);
  ASSERT_EQ(st, 0);

  std::string shot = dir.file("window.png");
  std::string diff;
  bool same = wait_for([&] {
    shell_output(display_env(x) + "import -window " + id + " '" + shot + "' 2>/dev/null");
    diff = shell_output("compare -metric AE '" + shot + "' '" + expected_png + "' null: 2>&1");
    return diff == "0";
  }, 15s);
  EXPECT_TRUE(same) << "pixels differing from the headless run: " << diff;

  shell_output(display_env(x) + "xdotool key space");
  int status = wait_exit(lab, 10);
  if (status == -1) kill_child(lab);
  EXPECT_EQ(status, 0);
}
