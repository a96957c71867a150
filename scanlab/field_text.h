// What an input field holds after each key, and the value its text gives.
// Pure logic without drawing, so the rules can be checked on their own; the
// fields that draw and read keys (input_fields.h) are built on it.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/keys.h"

enum { FIELD_MAX_WIDTH = 33, LIST_MAX_ITEMS = 10, LIST_ITEM_CHARS = 5 };

struct FieldText {
  char text[FIELD_MAX_WIDTH + 1] = {};
  int len = 0;
  int width = 0;    // at most this many characters are kept
  char extra = 0;   // a key typed while full: shown in place width + 1, not kept
};

// What the field does with a key.
enum FieldAction {
  FIELD_SHOW,    // repaint the strip and draw the text (and the extra character)
  FIELD_BLANK,   // repaint the strip only; the text is kept
  FIELD_ENTER,   // input ends
  FIELD_EXIT,    // the exit key: the program ends
  FIELD_IGNORE,  // nothing changes, nothing is redrawn
};

void field_text_init(FieldText* f, int width);
// The text as shown now: the kept text plus the extra character, if any.
std::string field_text_shown(const FieldText& f);
std::string_view field_text_view(const FieldText& f);

// Number and list fields: Enter, Backspace, Esc, the exit key; any other key
// that types a character appends it. Keys that type no character leave the
// text as it is and show it again.
FieldAction text_field_key(FieldText* f, Key k);
// Bit-word fields: only the keys 1 and 0 of the main row type; Backspace,
// Enter and the exit key act; every other key is ignored.
FieldAction bit_field_key(FieldText* f, Key k);

// A number field's value: the text read as a decimal floating-point number,
// as far as it goes; 0 when it starts with no number.
double field_number_value(std::string_view text);
// A value truncated toward zero to an int; values that are not finite or do
// not fit read as 0.
int field_int_value(double v);
// A list field's values: items cut at commas, each read from its first five
// characters as a decimal integer (0 when it starts with no digits); the
// first LIST_MAX_ITEMS items go to out[], the rest are dropped. Returns the
// number of items stored.
int field_list_values(std::string_view text, int out[LIST_MAX_ITEMS]);
// A bit-word answer: true when the text is exactly L characters of 0 and 1,
// and then *word gets those bits (position p is bit p).
struct LineWord;
bool field_bit_word(std::string_view text, int L, LineWord* word);
