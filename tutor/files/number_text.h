// The numeric text form of tutor: a blank (or "-" for a negative value), the
// decimal digits of the single-precision value (at most 7 significant
// digits, no trailing zeros after a decimal point) and one trailing blank.
// "3" is " 3 ", -2.5 is "-2.5 ".
#pragma once
#include <string>
#include <string_view>

std::string number_text(double value);
// Reads a number back: leading blanks skipped, the number ends at the next
// comma, blank or line end. *used (when given) is the count of bytes taken
// (leading blanks and the number's text), separator not included. A text with
// no number at its start reads 0; "12abc" reads 12 and takes all 5 bytes.
double number_read(std::string_view text, size_t* used = nullptr);
