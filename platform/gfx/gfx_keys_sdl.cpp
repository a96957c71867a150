// PC keys from SDL key and text events (see gfx_keys.h).
#include <SDL.h>

#include <string_view>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_keys.h"

// Turns key-down, key-up and text events into PC keys through one small state record that the
// caller keeps between events. A key-down either yields its key at once or leaves a pending scan
// code, which the following text event pairs with a character. A pending key that gets no text is
// given out with character 0 by the next mapped key-down or by its own release. Alt and Ctrl
// combinations set a swallow mark instead, so that the text belonging to them is not reported as a
// second key.
struct GfxScanEntry {
  SDL_Scancode sdl;
  uint8_t pc;
};

// Physical keys to PC scan codes (set 1, as the BIOS gave them).
static const GfxScanEntry GFX_SCAN_TABLE[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_END, 0x4F}, {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52}, {SDL_SCANCODE_DELETE, 0x53},
};

// Linear search. Different physical keys may share a PC code: Home and keypad 7 both give 0x47, so
// the code alone can't be turned back into one SDL key.
uint8_t gfx_keys_pc_scan(int sdl_scancode) {
  for (const GfxScanEntry& e : GFX_SCAN_TABLE)
    if (e.sdl == sdl_scancode) return e.pc;
  return 0;
}

// Keys that never type a character: complete on the key event, character 0.
static bool gfx_keys_is_extended(int sc, int mod) {
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return true;
  switch (sc) {
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
      return true;
    case SDL_SCANCODE_KP_0: case SDL_SCANCODE_KP_1: case SDL_SCANCODE_KP_2: case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_4: case SDL_SCANCODE_KP_5: case SDL_SCANCODE_KP_6: case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_8: case SDL_SCANCODE_KP_9: case SDL_SCANCODE_KP_PERIOD:
      // With NumLock on, these keys go on to wait for their text, as a digit key does.
      return !(mod & KMOD_NUM);  // the keypad's cursor half
    default:
      return false;
  }
}

static bool gfx_keys_is_modifier(int sc) {
  // Left Ctrl to right GUI is one unbroken run in SDL's numbering, so the range covers both sides
  // of each modifier.
  return (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_CAPSLOCK ||
         sc == SDL_SCANCODE_NUMLOCKCLEAR || sc == SDL_SCANCODE_SCROLLLOCK || sc == SDL_SCANCODE_MODE;
}

void gfx_keys_reset(GfxKeyState* s) { *s = GfxKeyState{0, 0, 0}; }

// A character key whose text never came still counts, as a key with no
// character (a layout may give a key no symbol).
static int gfx_keys_flush(GfxKeyState* s, Key* out) {
  // SDL scan code 0 means no key is waiting, so a second flush writes nothing.
  if (!s->pending_sdl_scancode) return 0;
  out[0] = Key{0, s->pending_scan};
  s->pending_sdl_scancode = 0;
  s->pending_scan = 0;
  return 1;
}

int gfx_keys_on_down(GfxKeyState* s, int sc, int mod, Key* out) {
  // Returning before the flush lets a Shift press leave a waiting character key untouched. Keys
  // missing from the table do the same.
  if (gfx_keys_is_modifier(sc)) return 0;
  uint8_t scan = gfx_keys_pc_scan(sc);
  if (scan == 0) return 0;
  // The older key goes into out first to keep typing order, so one key-down can yield two keys.
  int n = gfx_keys_flush(s, out);
  // A mark left by an earlier combination that produced no text must not eat this key's text.
  s->swallow_sdl_scancode = 0;
  // Right Alt with the mode bit is AltGr, which types characters, so it must not count as Alt
  // here.
  bool alt = (mod & KMOD_LALT) || ((mod & KMOD_RALT) && !(mod & KMOD_MODE));
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: out[n++] = Key{KEY_ENTER, scan}; return n;
    case SDL_SCANCODE_ESCAPE: out[n++] = Key{KEY_ESC, scan}; return n;
    case SDL_SCANCODE_BACKSPACE: out[n++] = Key{KEY_BACKSPACE, scan}; return n;
    case SDL_SCANCODE_TAB: out[n++] = Key{uint8_t(shift ? 0 : KEY_TAB), scan}; return n;
    default: break;
  }
  if (gfx_keys_is_extended(sc, mod)) { out[n++] = Key{0, scan}; return n; }
  if (alt) {  // Alt+key: character 0 with the key's scan code
    out[n++] = Key{0, scan};
    s->swallow_sdl_scancode = sc;
    return n;
  }
  // Works from the physical key, so the layout doesn't matter: C is two after A and gives 3. Alt
  // was tested first, so Ctrl+Alt+C gives character 0.
  if (ctrl && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {  // Ctrl+A is character 1 ...
    out[n++] = Key{uint8_t(sc - SDL_SCANCODE_A + 1), scan};
    s->swallow_sdl_scancode = sc;
    return n;
  }
  s->pending_sdl_scancode = sc;
  s->pending_scan = scan;
  return n;
}

int gfx_keys_on_up(GfxKeyState* s, int sc, Key* out) {
  // Ends the mark at release, in case the combination never produced any text.
  if (s->swallow_sdl_scancode == sc) s->swallow_sdl_scancode = 0;
  if (s->pending_sdl_scancode == sc) return gfx_keys_flush(s, out);
  return 0;
}

int gfx_keys_on_text(GfxKeyState* s, const char* utf8, Key* out) {
  // One mark drops one whole text event, however many characters it holds.
  if (s->swallow_sdl_scancode) {
    s->swallow_sdl_scancode = 0;
    return 0;
  }
  const std::string_view text(utf8);
  int n = 0;
  // There is no step expression because utf8_next moves i forward.
  for (size_t i = 0; n < GFX_KEYS_MAX_OUT && i < text.size();) {
    long c = utf8_next(text, &i);
    // Control characters are dropped here because Enter, Tab and the like were already reported on
    // key-down.
    int ch = c < 0x20 || c == 0x7F ? -1 : cp866_from_unicode(char32_t(c));
    if (ch <= 0) continue;  // no CP866 code (or no UTF-8): dropped
    // Only the first accepted character gets the scan code: with 0x1E pending, "ab" gives a with
    // 0x1E and b with 0. If nothing is accepted, the key stays pending.
    out[n++] = Key{uint8_t(ch), s->pending_scan};
    s->pending_sdl_scancode = 0;
    s->pending_scan = 0;
  }
  return n;
}
