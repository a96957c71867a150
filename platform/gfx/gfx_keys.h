// Turning the window's key and text events into PC keys (scan code, CP866
// character). Internal to platform/gfx; a pure state machine so tests can
// feed it events. Scan codes and modifier bits are SDL's values, passed as
// plain ints so this header needs no SDL header.
//
// A key that types a character is held back until its text event arrives,
// which gives the character (Cyrillic too, whatever the layout) together
// with the scan code of the physical key. Text with no key before it
// arrives with scan code 0. Cursor and function keys, Alt and Ctrl
// combinations, Enter, Esc, Backspace and Tab are complete on the key event.
#pragma once
#include "platform/base/keys.h"

struct GfxKeyState {
  int pending_sdl_scancode;  // a character key waiting for its text, or 0
  uint8_t pending_scan;
  int swallow_sdl_scancode;  // text of this key is dropped (Alt+X types no x)
};

enum { GFX_KEYS_MAX_OUT = 8 };

void gfx_keys_reset(GfxKeyState* s);
// Each returns how many keys it wrote to out (at most GFX_KEYS_MAX_OUT).
int gfx_keys_on_down(GfxKeyState* s, int sdl_scancode, int sdl_mod, Key* out);
int gfx_keys_on_up(GfxKeyState* s, int sdl_scancode, Key* out);
int gfx_keys_on_text(GfxKeyState* s, const char* utf8, Key* out);
// The PC scan code of a physical key, 0 when it has none.
uint8_t gfx_keys_pc_scan(int sdl_scancode);

// Browser keyboard events (gfx_keys_browser_sdl.cpp): KeyboardEvent.code names
// the physical key, KeyboardEvent.key the character it types on the current
// layout (one character) or a key name ("Enter", "ArrowUp", "Dead"). The
// code is turned into SDL's scan code, so the same table and state machine
// as in the window give the PC key.
enum GfxBrowserModifier {
  GFX_BROWSER_SHIFT = 1,
  GFX_BROWSER_CTRL = 2,
  GFX_BROWSER_ALT = 4,
  GFX_BROWSER_ALTGRAPH = 8,
  GFX_BROWSER_NUMLOCK = 16,
};
// SDL's scan code of a KeyboardEvent.code name, 0 for one the PC had not.
int gfx_keys_sdl_from_code(const char* code);
// One keydown (down) or keyup; modifiers are GfxBrowserModifier bits.
int gfx_keys_on_browser(GfxKeyState* s, bool down, const char* code, const char* key, int modifiers, Key* out);
