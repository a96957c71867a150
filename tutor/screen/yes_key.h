// The answer keys of tutor's one-key yes/no questions: "Д" and "д" mean
// yes; what any other key means belongs to each question.
#pragma once
#include "platform/base/cp866.h"
#include "platform/base/keys.h"

inline bool key_is_capital_yes(Key k) { return k.ch == uint8_t(cp866("Д").view()[0]); }
inline bool key_is_yes(Key k) { return key_is_capital_yes(k) || k.ch == uint8_t(cp866("д").view()[0]); }
inline bool key_is_no(Key k) {
  return k.ch == uint8_t(cp866("Н").view()[0]) || k.ch == uint8_t(cp866("н").view()[0]);
}
