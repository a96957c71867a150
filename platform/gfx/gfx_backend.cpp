// Chooses the backend of the graphics screen: the headless surface a test
// set up, or the window.
#include "platform/gfx/gfx_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx_backend_impl.h"
#include "platform/gfx/gfx_internal.h"

enum GfxBackendKind { GFX_NONE, GFX_HEADLESS, GFX_WINDOW };

static GfxBackendKind g_gfx_backend = GFX_NONE;

bool gfx_start(const char* title, std::string* error) {
  if (gfx_headless_active()) {
    g_gfx_backend = GFX_HEADLESS;
    return gfx_headless_start(error);
  }
  g_gfx_backend = GFX_WINDOW;
  gfx_reset();
  return gfx_window_start(title, error);
}

// With no graphics started the window's functions answer: they know that no
// window is open.
void gfx_stop() {
  switch (g_gfx_backend) {
    case GFX_HEADLESS: break;
    case GFX_WINDOW:
    case GFX_NONE: gfx_window_stop(); break;
  }
}

Key gfx_read_key() {
  switch (g_gfx_backend) {
    case GFX_HEADLESS: return gfx_headless_read_key();
    case GFX_WINDOW:
    case GFX_NONE: break;
  }
  return gfx_window_read_key();
}

bool gfx_key_waiting() {
  switch (g_gfx_backend) {
    case GFX_HEADLESS: return gfx_headless_key_waiting();
    case GFX_WINDOW:
    case GFX_NONE: break;
  }
  return gfx_window_key_waiting();
}

void gfx_present() {
  switch (g_gfx_backend) {
    case GFX_HEADLESS: gfx_mark_presented(); break;
    case GFX_WINDOW:
    case GFX_NONE: gfx_window_present(); break;
  }
}

void gfx_exit(int status) {
  switch (g_gfx_backend) {
    case GFX_HEADLESS: gfx_headless_exit(status);
    case GFX_WINDOW:
    case GFX_NONE: break;
  }
  gfx_window_exit(status);
}

void gfx_not_initialised() {
  std::fflush(stdout);
  std::fprintf(stderr, "graphics are not initialised\n");
  std::exit(1);
}
