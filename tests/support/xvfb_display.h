// A private X server for window tests and benchmarks.
//
//   XvfbDisplay x;
//   ASSERT_TRUE(xvfb_start(&x));                      // ":N", clients can connect
//   std::string win = xvfb_find_window(x, "^pathlab$", 20);
//   xvfb_screenshot(x, win, dir.file("shot.png"));
//   xvfb_stop(&x);                                     // also done by the destructor
//
// Display numbers come from the pid, and each start in a process takes the
// next one, so parallel tests never meet; Xvfb itself reports (-displayfd)
// when it holds the number, so a number another server holds is never used.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct XvfbDisplay {
  pid_t pid = -1;
  int number = -1;
  std::string name;  // ":N" for DISPLAY

  XvfbDisplay() = default;
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
};

// True when a program of that name is on the PATH.
bool have_tool(const char* name);
// Xvfb, xdotool, xmodmap and ImageMagick's import, which the window tests need.
bool xvfb_tools_found();

// Starts Xvfb with a screen of the given size and waits until a client can
// connect (Xvfb may report ready a moment before that on a busy machine);
// false when Xvfb is missing or did not come up within 15 s. The keyboard
// has the Cyrillic alphabet on keys of its own (lower and upper case), so
// xdotool types those letters as it types Latin ones.
bool xvfb_start(XvfbDisplay* x, const char* screen = "1024x768x24");
void xvfb_stop(XvfbDisplay* x);

// Runs xdotool on the display with these arguments; its output goes to *out
// when given. Returns its exit status (-1 when it could not run).
int xvfb_xdotool(const XvfbDisplay& x, const std::vector<std::string>& args, std::string* out = nullptr);
// The id of the first visible window whose name matches `name_regex`, or ""
// when none shows within timeout_seconds.
std::string xvfb_find_window(const XvfbDisplay& x, const std::string& name_regex, int timeout_seconds = 15);
// A screenshot of a window (an xdotool id, or "root") written as PNG.
bool xvfb_screenshot(const XvfbDisplay& x, const std::string& window, const std::string& png_path);
