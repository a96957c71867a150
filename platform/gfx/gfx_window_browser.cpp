// Browser backend of the window half: the surface goes through the palette
// into RGBA bytes that the page puts on its <canvas>; keys are the page's
// KeyboardEvents (code and key) turned into PC keys. Built with emscripten
// and Asyncify: a key wait unwinds to the browser's event loop and resumes
// where it was when the page hands over a key, so the labs' blocking waits
// stay as they are.
//
// The page (web-labs/page/lab-page.js) provides on the module object:
//   labFrame(rgba)       draws 640x480 RGBA bytes on the canvas
//   labEvents            array of {down, code, key, modifiers} not yet taken
//   labWake              set here while waiting; the page calls it on a key
//   labConsoleLine(text) a console line (UTF-8) above the canvas
//   labEnded(status)     the lab has ended with this status
//   labKeyLog            when an array (tests), every PC key given to the lab
#include <emscripten.h>

#include <cstdio>

#include "platform/base/clock.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_backend_impl.h"
#include "platform/gfx/gfx_browser.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/gfx_keys.h"

enum { GFX_EVENT_TEXT = 32 };

struct GfxBrowser {
  bool started;
  bool frame_stale;  // the canvas does not show the surface yet
  GfxKeyState keys;
  GfxKeyQueue queue;
  uint32_t rgba[GFX_H * GFX_W];  // the frame for the canvas
};

static GfxBrowser gfx_browser;

// clang-format off
EM_JS(int, gfx_browser_js_has_page, (), {
  return typeof Module.labFrame === "function" ? 1 : 0;
});

EM_JS(void, gfx_browser_js_frame, (const uint8_t* rgba, int size), {
  Module.labFrame(new Uint8ClampedArray(HEAPU8.buffer, rgba, size));
});

// Moves the oldest event into code and key; its down flag and modifiers
// come back as (modifiers << 1 | down), -1 when there is none.
EM_JS(int, gfx_browser_js_take_event, (char* code, char* key, int size), {
  var q = Module.labEvents;
  if (!q || q.length === 0) return -1;
  var e = q.shift();
  stringToUTF8(e.code || "", code, size);
  stringToUTF8(e.key || "", key, size);
  return (e.modifiers << 1) | (e.down ? 1 : 0);
});

EM_ASYNC_JS(void, gfx_browser_js_wait_event, (), {
  await new Promise(function(resolve) {
    if (Module.labEvents && Module.labEvents.length) { resolve(); return; }
    Module.labWake = function() { Module.labWake = null; resolve(); };
  });
});

// The lab has ended: the page is told, and the code waits for ever, so no
// exit() runs inside a resumed wait (its ExitStatus would reach the page as
// an unhandled rejection).
EM_ASYNC_JS(void, gfx_browser_js_end, (int status), {
  if (typeof Module.labEnded === "function") Module.labEnded(status);
  await new Promise(function() {});
});

EM_JS(void, gfx_browser_js_log_key, (int ch, int scan), {
  if (Module.labKeyLog) Module.labKeyLog.push([ch, scan]);
});
// clang-format on

void gfx_allow_offscreen_driver(bool) {}  // a browser tab always shows its canvas

bool gfx_window_start(const char*, std::string* error) {
  if (!gfx_browser_js_has_page()) {
    if (error) *error = "the page has no canvas for the lab";
    return false;
  }
  gfx_browser.started = true;
  gfx_browser.frame_stale = true;
  gfx_keys_reset(&gfx_browser.keys);
  gfx_browser.queue.head = gfx_browser.queue.count = 0;
  gfx_window_present();
  return true;
}

void gfx_window_stop() { gfx_browser.started = false; }

void gfx_window_present() {
  if (!gfx_browser.started) return;
  if (!gfx_dirty() && !gfx_browser.frame_stale) return;
  // The canvas's bytes are R, G, B, A in memory order: one little-endian
  // word a pixel.
  uint32_t rgba[GFX_COLOURS];
  for (int i = 0; i < GFX_COLOURS; ++i) {
    GfxRgb c = gfx_palette(i);
    rgba[i] = 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
  }
  const uint8_t* src = gfx_pixels();
  uint32_t* dst = gfx_browser.rgba;
  for (int i = 0; i < GFX_W * GFX_H; ++i) dst[i] = rgba[src[i] & 0x0F];
  gfx_browser_js_frame(reinterpret_cast<const uint8_t*>(gfx_browser.rgba), int(sizeof gfx_browser.rgba));
  gfx_browser.frame_stale = false;
  gfx_mark_presented();
}

// The page's events through the key state machine, one at a time until a
// key comes of them; the rest stay queued on the page, so keys typed ahead
// are kept however many there are (the window leaves them in SDL's queue).
static void gfx_browser_take_events() {
  char code[GFX_EVENT_TEXT], key[GFX_EVENT_TEXT];
  Key out[GFX_KEYS_MAX_OUT];
  for (int e; gfx_browser.queue.count == 0 && (e = gfx_browser_js_take_event(code, key, GFX_EVENT_TEXT)) >= 0;)
    gfx_key_queue_push(&gfx_browser.queue, out,
                       gfx_keys_on_browser(&gfx_browser.keys, e & 1, code, key, e >> 1, out));
}

bool gfx_browser_key_ready() {
  gfx_browser_take_events();
  return gfx_browser.queue.count > 0;
}

Key gfx_browser_wait_key(bool present) {
  for (;;) {
    if (present) gfx_window_present();
    if (gfx_browser_key_ready()) break;
    gfx_browser_js_wait_event();
  }
  Key k = gfx_key_queue_pop(&gfx_browser.queue);
  gfx_browser_js_log_key(k.ch, k.scan);
  return k;
}

Key gfx_window_read_key() {
  if (!gfx_browser.started) gfx_not_initialised();
  return gfx_browser_wait_key(true);
}

// A lab that polls must not keep the tab from its events: with nothing
// queued the poll lets the browser run once.
bool gfx_window_key_waiting() {
  if (!gfx_browser.started) return false;
  gfx_window_present();
  if (gfx_browser_key_ready()) return true;
  emscripten_sleep(0);
  return gfx_browser_key_ready();
}

void gfx_window_exit(int status) {
  std::fflush(nullptr);
  gfx_window_present();
  gfx_browser_js_end(status);
  __builtin_unreachable();
}

// The page's test parameter fixes the clock (and so the labs' random draw)
// before main runs.
extern "C" EMSCRIPTEN_KEEPALIVE void gfx_browser_fix_clock(int hour, int minute, int second, int hundredths) {
  static TimeOfDay fixed;
  fixed = TimeOfDay{hour, minute, second, hundredths};
  clock_override(&fixed);
}
