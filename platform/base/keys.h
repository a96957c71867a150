// A key as the PC keyboard gave it: a character, or character 0 and a scan
// code for cursor and function keys. The graphics backend fills in both
// (scan code of the key and the character it typed, or 0).
#pragma once
#include <cstdint>

struct Key {
  uint8_t ch;    // CP866 character, 0 for a cursor or function key
  uint8_t scan;  // PC scan code (0 when a text backend does not know it)
};

// Characters with a meaning.
enum : uint8_t { KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_LF = 10, KEY_ENTER = 13, KEY_ESC = 27 };

// PC scan codes.
enum : uint8_t {
  SC_ESC = 0x01, SC_1 = 0x02, SC_0 = 0x0B, SC_BACKSPACE = 0x0E, SC_TAB = 0x0F,
  SC_Y = 0x15, SC_ENTER = 0x1C, SC_X = 0x2D, SC_N = 0x31,
  SC_F1 = 59, SC_F2 = 60, SC_HOME = 71, SC_UP = 72, SC_PGUP = 73, SC_LEFT = 75,
  SC_RIGHT = 77, SC_END = 79, SC_DOWN = 80, SC_PGDN = 81, SC_INS = 82, SC_DEL = 83,
  SC_SHIFT_TAB = 0x0F,  // Shift+Tab: character 0 with the Tab key's scan code
};

constexpr Key key_char(uint8_t ch) { return Key{ch, 0}; }
constexpr Key key_ext(uint8_t scan) { return Key{0, scan}; }
constexpr bool key_is_ext(Key k, uint8_t scan) { return k.ch == 0 && k.scan == scan; }
