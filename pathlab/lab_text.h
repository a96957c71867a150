// Small text helpers of the lab: numbers in decimal,
// bounded copies, and the default font.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/colours.h"
#include "platform/base/cp866.h"

// The letters of the two set and telephone types.
inline constexpr auto LETTER_TONE = cp866("Т");
inline constexpr auto LETTER_DECADE = cp866("Д");

// Decimal digits without leading zeros or blanks ("-" for a negative value).
std::string lab_number(int value);
// At most `max` bytes of `text`.
std::string lab_bounded(std::string_view text, size_t max);
// The 8x8 bitmap font, horizontal, size 1.
void lab_default_font();
