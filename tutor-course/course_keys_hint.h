// What stands at the place of a keys fault, said for the teacher: the
// character and its code point, and the sign of the key language it was
// probably meant to be (a Cyrillic В for the OR sign V, the editor's "+"
// for И, ...).
#pragma once
#include <string>
#include <string_view>

#include "tutor/files/answer_keys.h"

// UTF-8 text to follow the key checker's message, for a fault placed at
// p.at of `keys` (CP866); empty when p.at is KEYS_NOWHERE.
std::string keys_place_detail(std::string_view keys, const KeysFaultPlace& p);

// A byte of a lesson for a message: "В" (U+0412), Tab (U+0009), byte 07h
// (U+2022) ...
std::string keys_character(unsigned char b);

// The Latin branch letter (V, T, N, L, P) a Cyrillic letter of a header
// line stands for, or 0.
char branch_lookalike(unsigned char b);
