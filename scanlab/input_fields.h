// The one-line input fields of the scanning laboratory: black text on a
// light grey strip, ended by Enter. Keys act by scan code, so layout and
// shift state do not change what a key does. The exit key (the X key, any
// shift state) ends the program at once with status 0.
#pragma once
#include <string_view>

#include "scanlab/field_text.h"
#include "scanlab/scan_model.h"

enum NumberFieldStyle {
  NUMBER_WIDE = 1,    // 13 blocks from x - 20 (the starting number)
  NUMBER_NARROW = 2,  // 3 blocks from x (sizes, БПЗ cell)
};

double number_field(int x, int y, NumberFieldStyle style, int width);
// True when the answer is a whole word of L zeros and ones; then *answer
// holds it. Anything shorter or holding other characters leaves *answer as
// it was and answers false, so the caller asks again.
bool bit_word_field(int x, int y, int L, LineWord* answer);
// A note beside the fields: text written with cell_text into a window's
// cells, there until the next key a field reads, which covers it with
// blanks (in the window's background) before acting on the key.
void field_note(int column, int row, std::string_view cp866_text, int window);

// Stores the items from out[0] on (the caller zeroes out[]); returns the
// number of items read.
int list_field(int x, int y, int width, int out[LIST_MAX_ITEMS]);
