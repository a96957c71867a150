// Keys as the PC keyboard gives them (scan code and character), for driving
// the lab's fields in tests; the script builders know the scan codes.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/keys.h"
#include "platform/base/script.h"

// A typed ASCII character with its key's scan code; "\r" is Enter.
inline Key pc_key(char c) {
  Script s;
  script_text(&s, std::string(1, c));
  return s.at(0).key;
}

constexpr Key PC_ENTER{KEY_ENTER, SC_ENTER};
constexpr Key PC_ESC{KEY_ESC, SC_ESC};
constexpr Key PC_BACKSPACE{KEY_BACKSPACE, SC_BACKSPACE};
constexpr Key PC_ALT_X{0, SC_X};
constexpr Key PC_F1{0, SC_F1};
constexpr Key PC_LEFT{0, SC_LEFT};
