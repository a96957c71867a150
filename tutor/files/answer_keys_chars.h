// The characters of the answer-key language, shared by the checker and the
// finder of a fault's place (inside tutor/files only).
#pragma once
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"

// The two spellings of AND (Cyrillic И и) and of OR (Latin V v).
constexpr char KEYS_AND_UPPER = cp866("И").bytes[0];
constexpr char KEYS_AND_LOWER = cp866("и").bytes[0];

inline bool keys_is_digit01(char c) { return c == '0' || c == '1'; }
inline bool keys_is_and(char c) { return c == KEYS_AND_UPPER || c == KEYS_AND_LOWER; }
inline bool keys_is_or(char c) { return c == 'V' || c == 'v'; }
// Left out of the expression before it is checked: blanks, line breaks,
// the end-of-file byte, the "&" that forbids self-assessment, byte 0.
inline bool keys_is_ignored(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == DOS_EOF_BYTE || c == '&' || c == 0;
}
