// Reading rows of text back in tests: screen rows, captured terminal lines
// and table rows end in blanks that no check cares about.
#pragma once
#include <string>
#include <string_view>

// The row with the blanks at its end dropped.
std::string without_trailing_blanks(std::string_view row);
