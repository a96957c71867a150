// Dialog pieces shared by the set placement and the request buffer: a row
// of two-digit number fields under a numbered header, and the
// "Предупреждение" windows that refuse an entry.
#pragma once
#include <string>
#include <string_view>

// Creates and runs a dialog at (10, 420) with `count` fields in a row, each
// 0..max, under the header made of `letter` and the field numbers. The
// caller reads the values, then restores and closes the dialog.
int entry_row_run(std::string_view title, std::string_view prompt, std::string_view letter, int count, int max);
// The header line: for k = 1..count, letter, k, a blank when k < 10, and two blanks.
std::string entry_row_header(std::string_view letter, int count);
// A warning dialog "Предупреждение" with two lines and "Продолжить"; run,
// background put back, closed.
void warning_run(int x, int y, int w, int h, std::string_view line1, std::string_view line2, int button_x);
// The warning about a doubled entry at (10, 335).
void doubled_entry_warning(std::string_view line1, std::string_view line2, int button_x);
