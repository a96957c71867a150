// Test program for the window backend: draws a lab-like test pattern and
// reports the keys it receives, one line each ("scan char" in hex).
//
//   gfx_e2e_demo window        open the window, draw, print "ready", report keys until Esc, close
//   gfx_e2e_demo png <file>    draw the same picture headless and write it as PNG
//   gfx_e2e_demo start         only start graphics: "started", or "error: <text>" and status 1
//   gfx_e2e_demo offscreen     as start, with SDL's offscreen driver allowed
//   gfx_e2e_demo restart       start, stop and start again: "started" twice
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_headless.h"
#include "tests/platform_gfx/gfx_test_pattern.h"

static int start(const char* title) {
  std::string err;
  if (!gfx_start(title, &err)) {
    std::printf("error: %s\n", err.c_str());
    return 1;
  }
  std::printf("started\n");
  gfx_stop();
  return 0;
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "window";
  if (std::strcmp(mode, "png") == 0 && argc > 2) {
    gfx_reset();
    gfx_draw_test_pattern();
    return gfx_write_png(argv[2]) ? 0 : 1;
  }
  if (std::strcmp(mode, "start") == 0) return start("gfx e2e");
  if (std::strcmp(mode, "restart") == 0) return start("gfx e2e") || start("gfx e2e");
  if (std::strcmp(mode, "offscreen") == 0) {
    gfx_allow_offscreen_driver(true);
    return start("gfx e2e");
  }
  std::string err;
  if (!gfx_start("gfx e2e", &err)) {
    std::printf("error: %s\n", err.c_str());
    return 1;
  }
  gfx_draw_test_pattern();
  gfx_present();
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    Key k = gfx_read_key();
    std::printf("%02X %02X\n", k.scan, k.ch);
    std::fflush(stdout);
    if (k.ch == KEY_ESC) {  // back to text mode, as the labs leave
      gfx_stop();
      std::printf("stopped\n");
      gfx_exit(0);
    }
  }
}
