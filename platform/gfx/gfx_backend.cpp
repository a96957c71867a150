// The backend switch: headless when a test asked for it, else the window.
#include "platform/gfx/gfx_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx_headless.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/gfx_window.h"

bool gfx_start(const char* title, std::string* error) {
  if (gfx_headless_active()) return gfx_headless_start(error);
  gfx_reset();
  return gfx_window_start(title, error);
}

void gfx_stop() {
  if (!gfx_headless_active()) gfx_window_stop();
}

Key gfx_read_key() {
  if (gfx_headless_active()) return gfx_headless_read_key();
  return gfx_window_read_key();
}

bool gfx_key_waiting() {
  if (gfx_headless_active()) return gfx_headless_key_waiting();
  return gfx_window_key_waiting();
}

void gfx_present() {
  if (gfx_headless_active()) gfx_mark_presented();
  else gfx_window_present();
}

void gfx_exit(int status) {
  if (gfx_headless_active()) gfx_headless_exit(status);
  gfx_window_exit(status);
}

void gfx_not_initialised() {
  std::fflush(stdout);
  std::fprintf(stderr, "graphics are not initialised\n");
  std::exit(1);
}
