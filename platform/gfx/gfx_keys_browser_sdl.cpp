// Browser keyboard events as PC keys: KeyboardEvent.code names to SDL scan
// codes (SDL numbers keys as the USB HID usage table does, and so does the
// code attribute's list), then the window's state machine (gfx_keys_sdl.cpp).
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstring>

#include "platform/base/cp866.h"
#include "platform/gfx/gfx_keys.h"

struct GfxBrowserCode {
  const char* code;
  SDL_Scancode sdl;
};

// Every physical key the PC table knows, and the modifiers.
static const GfxBrowserCode GFX_BROWSER_CODES[] = {
    {"Escape", SDL_SCANCODE_ESCAPE}, {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3}, {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6}, {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9}, {"Digit0", SDL_SCANCODE_0}, {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS}, {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB},
    {"KeyQ", SDL_SCANCODE_Q}, {"KeyW", SDL_SCANCODE_W}, {"KeyE", SDL_SCANCODE_E}, {"KeyR", SDL_SCANCODE_R},
    {"KeyT", SDL_SCANCODE_T}, {"KeyY", SDL_SCANCODE_Y}, {"KeyU", SDL_SCANCODE_U}, {"KeyI", SDL_SCANCODE_I},
    {"KeyO", SDL_SCANCODE_O}, {"KeyP", SDL_SCANCODE_P}, {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Enter", SDL_SCANCODE_RETURN}, {"KeyA", SDL_SCANCODE_A},
    {"KeyS", SDL_SCANCODE_S}, {"KeyD", SDL_SCANCODE_D}, {"KeyF", SDL_SCANCODE_F}, {"KeyG", SDL_SCANCODE_G},
    {"KeyH", SDL_SCANCODE_H}, {"KeyJ", SDL_SCANCODE_J}, {"KeyK", SDL_SCANCODE_K}, {"KeyL", SDL_SCANCODE_L},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE},
    {"Backslash", SDL_SCANCODE_BACKSLASH}, {"KeyZ", SDL_SCANCODE_Z}, {"KeyX", SDL_SCANCODE_X},
    {"KeyC", SDL_SCANCODE_C}, {"KeyV", SDL_SCANCODE_V}, {"KeyB", SDL_SCANCODE_B}, {"KeyN", SDL_SCANCODE_N},
    {"KeyM", SDL_SCANCODE_M}, {"Comma", SDL_SCANCODE_COMMA}, {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH}, {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY}, {"Space", SDL_SCANCODE_SPACE},
    {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2}, {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6}, {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10}, {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12},
    {"Numpad7", SDL_SCANCODE_KP_7}, {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS}, {"Numpad4", SDL_SCANCODE_KP_4}, {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6}, {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2}, {"Numpad3", SDL_SCANCODE_KP_3}, {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"Home", SDL_SCANCODE_HOME}, {"ArrowUp", SDL_SCANCODE_UP}, {"PageUp", SDL_SCANCODE_PAGEUP},
    {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowRight", SDL_SCANCODE_RIGHT}, {"End", SDL_SCANCODE_END},
    {"ArrowDown", SDL_SCANCODE_DOWN}, {"PageDown", SDL_SCANCODE_PAGEDOWN}, {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},
    {"ControlLeft", SDL_SCANCODE_LCTRL}, {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"AltLeft", SDL_SCANCODE_LALT},
    {"MetaLeft", SDL_SCANCODE_LGUI}, {"ControlRight", SDL_SCANCODE_RCTRL}, {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"AltRight", SDL_SCANCODE_RALT}, {"MetaRight", SDL_SCANCODE_RGUI}, {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
};

int gfx_keys_sdl_from_code(const char* code) {
  if (!code) return 0;
  for (const GfxBrowserCode& e : GFX_BROWSER_CODES)
    if (std::strcmp(e.code, code) == 0) return e.sdl;
  return 0;
}

static int gfx_browser_sdl_mod(int m) {
  int mod = 0;
  if (m & GFX_BROWSER_SHIFT) mod |= KMOD_LSHIFT;
  if (m & GFX_BROWSER_CTRL) mod |= KMOD_LCTRL;
  // AltGr (a third-level character, Cyrillic layouts' extra letters) is not
  // Alt: the window sees it as right Alt with the mode bit.
  if (m & GFX_BROWSER_ALTGRAPH) mod |= KMOD_RALT | KMOD_MODE;
  else if (m & GFX_BROWSER_ALT) mod |= KMOD_LALT;
  if (m & GFX_BROWSER_NUMLOCK) mod |= KMOD_NUM;
  return mod;
}

// A key value of exactly one character; names such as "Enter" are longer.
static bool gfx_browser_is_character(const char* key) {
  if (!key || !key[0]) return false;
  int len = utf8_sequence_length(static_cast<unsigned char>(key[0]));
  return len > 0 && std::strlen(key) == size_t(len);
}

// A browser has no separate text event: the keydown carries the character,
// which is fed to the state machine as the text that follows the key.
int gfx_keys_on_browser(GfxKeyState* s, bool down, const char* code, const char* key, int modifiers, Key* out) {
  int sc = gfx_keys_sdl_from_code(code);
  if (!down) return sc ? gfx_keys_on_up(s, sc, out) : 0;
  bool character = gfx_browser_is_character(key);
  if (!sc) return character ? gfx_keys_on_text(s, key, out) : 0;  // a key the PC had not: its text only
  int n = gfx_keys_on_down(s, sc, gfx_browser_sdl_mod(modifiers), out);
  bool waits_for_text = s->pending_sdl_scancode == sc || s->swallow_sdl_scancode == sc;
  if (character && waits_for_text) n += gfx_keys_on_text(s, key, out + n);
  return n;
}
