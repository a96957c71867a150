// Inside the graphics platform: the two backends behind gfx_backend.h. The
// dispatch in gfx_backend.cpp picks the headless one when a test asked for
// it, the SDL2 window otherwise.
#pragma once
#include <string>

#include "platform/base/keys.h"

// The headless surface (gfx_headless.cpp), driven by a test's key script.
bool gfx_headless_active();  // gfx_use_headless was called
bool gfx_headless_start(std::string* error);
// The next key of the script (clock steps on the way take effect). A used-up
// script ends the program with PLATFORM_EXIT_SCRIPT_END after the dump.
Key gfx_headless_read_key();
bool gfx_headless_key_waiting();
// Writes the dump (once) and ends the program with status.
[[noreturn]] void gfx_headless_exit(int status);

// The keys a window backend (SDL2 or browser) has made of its events and
// not handed out yet: a ring of GFX_KEY_QUEUE.
enum { GFX_KEY_QUEUE = 64 };
struct GfxKeyQueue {
  Key keys[GFX_KEY_QUEUE];
  int head, count;
};

inline void gfx_key_queue_push(GfxKeyQueue* q, const Key* keys, int n) {
  for (int i = 0; i < n; ++i) {
    if (q->count == GFX_KEY_QUEUE) return;  // typed far ahead: the rest is dropped, as the BIOS did
    q->keys[(q->head + q->count) % GFX_KEY_QUEUE] = keys[i];
    ++q->count;
  }
}

// The oldest key; the queue must not be empty.
inline Key gfx_key_queue_pop(GfxKeyQueue* q) {
  Key k = q->keys[q->head];
  q->head = (q->head + 1) % GFX_KEY_QUEUE;
  --q->count;
  return k;
}

// The SDL2 window (gfx_window_sdl.cpp).
bool gfx_window_start(const char* title, std::string* error);
void gfx_window_stop();
Key gfx_window_read_key();
bool gfx_window_key_waiting();
void gfx_window_present();
// Ends the program from the window, closing it on the way.
[[noreturn]] void gfx_window_exit(int status);
