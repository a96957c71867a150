// SDL2 window backend: a resizable window showing the 640x480 surface at a
// whole scale, keys as PC pairs, blocking waits.
//
// The surface keeps colour indices; the palette is applied only on the way
// into a streaming texture, and only when the surface or palette changed.
// Expose and resize redraw from that texture.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_backend_impl.h"
#include "platform/gfx/gfx_headless.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/gfx_keys.h"

struct GfxWindow {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  bool texture_stale;  // the texture no longer holds the surface
  bool allow_offscreen;
  GfxKeyState keys;
  GfxKeyQueue queue;
};

static GfxWindow gfx_win;

void gfx_allow_offscreen_driver(bool allow) { gfx_win.allow_offscreen = allow; }

// SDL's drivers that draw into memory only ("evdev" is the dummy driver
// with keyboard input from the console devices).
static bool gfx_driver_shows_nothing(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                  std::strcmp(name, "evdev") == 0);
}

// The Wayland client library cannot connect without a runtime folder (or a
// socket or absolute display path given outright), and trying says so on
// standard error in a line of its own, not through SDL's log, ahead of the
// program's own message. Without one the driver is not tried; its failure
// was certain.
static bool gfx_wayland_reachable() {
  const char* socket = SDL_getenv("WAYLAND_SOCKET");
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  return (socket && *socket) || (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

// SDL falls back to its offscreen driver when no display can be reached, and
// a program would then wait for keys on a window nobody sees. Unless a test
// allows it, try only drivers that show a window, and report the first
// failure's own text.
static bool gfx_init_video(std::string* error) {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (gfx_win.allow_offscreen || (chosen && *chosen)) {
    if (!gfx_win.allow_offscreen && gfx_driver_shows_nothing(chosen)) {
      *error = std::string("the SDL video driver \"") + chosen + "\" shows no window";
      return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    return true;
  }
  std::string first_error;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || gfx_driver_shows_nothing(name)) continue;
    if (std::strcmp(name, "wayland") == 0 && !gfx_wayland_reachable()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (first_error.empty()) first_error = SDL_GetError();
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  *error = first_error.empty() ? "no video driver that shows a window" : first_error;
  return false;
}

// The largest whole factor at which 640x480 fits the usable display.
static int gfx_window_scale() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
  int k = r.w / GFX_W < r.h / GFX_H ? r.w / GFX_W : r.h / GFX_H;
  return k < 1 ? 1 : k;
}

static bool gfx_window_fail(std::string* error) {
  if (error) *error = SDL_GetError();
  gfx_window_stop();
  return false;
}

bool gfx_window_start(const char* title, std::string* error) {
  std::string local;
  if (!error) error = &local;
  if (gfx_win.window) return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && !gfx_init_video(error)) return false;
  // The picture is a 640x480 image of 16 colours: drawing it on the CPU
  // costs less than starting a GL pipeline, which without a GPU (Xvfb, a
  // remote display) is a software rasteriser with threads of its own. The
  // environment can still choose otherwise (SDL_RENDER_DRIVER).
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  int k = gfx_window_scale();
  std::string utf8_title = cp866_to_utf8(title ? title : "");  // texts inside are CP866
  gfx_win.window = SDL_CreateWindow(utf8_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, GFX_W * k,
                                    GFX_H * k, SDL_WINDOW_RESIZABLE);
  if (!gfx_win.window) return gfx_window_fail(error);
  gfx_win.renderer = SDL_CreateRenderer(gfx_win.window, -1, 0);
  if (!gfx_win.renderer) gfx_win.renderer = SDL_CreateRenderer(gfx_win.window, -1, SDL_RENDERER_SOFTWARE);
  if (!gfx_win.renderer) return gfx_window_fail(error);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel
  if (SDL_RenderSetLogicalSize(gfx_win.renderer, GFX_W, GFX_H) != 0 ||
      SDL_RenderSetIntegerScale(gfx_win.renderer, SDL_TRUE) != 0)
    return gfx_window_fail(error);
  gfx_win.texture = SDL_CreateTexture(gfx_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, GFX_W, GFX_H);
  if (!gfx_win.texture) return gfx_window_fail(error);
  gfx_win.texture_stale = true;
  gfx_keys_reset(&gfx_win.keys);
  gfx_win.queue.head = gfx_win.queue.count = 0;
  SDL_StartTextInput();
  gfx_window_present();
  return true;
}

// On X11 the library wakes a waiting program by sending an event to its
// window over a second connection, and the server may carry that out after
// the window is gone. The error lands on that connection, and closing it
// (when the video subsystem shuts down) would hand it to Xlib's default
// handler, which ends the program with status 1. So on X11 the window goes
// but the connections stay until the program ends; a later gfx_start reuses
// them.
static bool gfx_window_keep_connection() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "x11") == 0;
}

void gfx_window_stop() {
  if (gfx_win.texture) SDL_DestroyTexture(gfx_win.texture);
  if (gfx_win.renderer) SDL_DestroyRenderer(gfx_win.renderer);
  if (gfx_win.window) SDL_DestroyWindow(gfx_win.window);
  gfx_win.texture = nullptr;
  gfx_win.renderer = nullptr;
  gfx_win.window = nullptr;
  if (gfx_window_keep_connection()) return;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

static void gfx_window_upload() {
  void* dst;
  int pitch;
  if (SDL_LockTexture(gfx_win.texture, nullptr, &dst, &pitch) != 0) return;
  uint32_t argb[GFX_COLOURS];
  for (int i = 0; i < GFX_COLOURS; ++i) {
    GfxRgb c = gfx_palette(i);
    argb[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  const uint8_t* src = gfx_pixels();
  for (int y = 0; y < GFX_H; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + size_t(y) * pitch);
    for (int x = 0; x < GFX_W; ++x) row[x] = argb[src[y * GFX_W + x] & 0x0F];
  }
  SDL_UnlockTexture(gfx_win.texture);
  gfx_win.texture_stale = false;
  gfx_mark_presented();
}

static void gfx_window_redraw() {
  SDL_SetRenderDrawColor(gfx_win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gfx_win.renderer);
  SDL_RenderCopy(gfx_win.renderer, gfx_win.texture, nullptr, nullptr);
  SDL_RenderPresent(gfx_win.renderer);
}

void gfx_window_present() {
  if (!gfx_win.window) return;
  if (!gfx_dirty() && !gfx_win.texture_stale) return;
  gfx_window_upload();
  gfx_window_redraw();
}

// Ending the program from the window: the window closes (the server
// removes it with the connection on X11), the process ends.
void gfx_window_exit(int status) {
  std::fflush(nullptr);
  gfx_window_stop();
  std::exit(status);
}

[[noreturn]] static void gfx_window_closed() { gfx_window_exit(0); }

static void gfx_window_handle(const SDL_Event& e) {
  Key out[GFX_KEYS_MAX_OUT];
  switch (e.type) {
    case SDL_QUIT:
      gfx_window_closed();
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: gfx_window_closed();
        case SDL_WINDOWEVENT_EXPOSED: case SDL_WINDOWEVENT_RESIZED: case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN: case SDL_WINDOWEVENT_RESTORED: case SDL_WINDOWEVENT_MAXIMIZED:
          if (gfx_win.texture_stale || gfx_dirty()) gfx_window_upload();
          gfx_window_redraw();
          break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET: case SDL_RENDER_DEVICE_RESET:
      gfx_win.texture_stale = true;
      gfx_window_present();
      break;
    case SDL_KEYDOWN:
      gfx_key_queue_push(&gfx_win.queue, out,
                         gfx_keys_on_down(&gfx_win.keys, e.key.keysym.scancode, e.key.keysym.mod, out));
      break;
    case SDL_KEYUP:
      gfx_key_queue_push(&gfx_win.queue, out, gfx_keys_on_up(&gfx_win.keys, e.key.keysym.scancode, out));
      break;
    case SDL_TEXTINPUT:
      gfx_key_queue_push(&gfx_win.queue, out, gfx_keys_on_text(&gfx_win.keys, e.text.text, out));
      break;
    default: break;
  }
}

Key gfx_window_read_key() {
  if (!gfx_win.window) gfx_not_initialised();  // waiting on a window that is not there would hang for ever
  gfx_window_present();
  SDL_Event e;
  while (gfx_win.queue.count == 0) {
    if (!SDL_WaitEvent(&e)) {  // an event queue error: do not spin
      SDL_Delay(10);
      continue;
    }
    gfx_window_handle(e);
    gfx_window_present();
  }
  return gfx_key_queue_pop(&gfx_win.queue);
}

bool gfx_window_key_waiting() {
  if (!gfx_win.window) return false;
  gfx_window_present();
  SDL_Event e;
  while (gfx_win.queue.count == 0 && SDL_PollEvent(&e)) gfx_window_handle(e);
  return gfx_win.queue.count > 0;
}
