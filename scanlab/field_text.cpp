/*
 * Keeps the text of a one-line field up to date as keys arrive and turns the finished text into a
 * number, a list or a bit word. A field gets its width first; then each key goes through
 * text_field_key or bit_field_key, which edit the FieldText and return what the caller has to draw
 * or end. The value functions are given the kept text, so a character typed into a full field is
 * shown but does not count.
 */
#include "scanlab/field_text.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include "scanlab/scan_model.h"

void field_text_init(FieldText* f, int width) {
  // The array has one byte more than the largest width, so the closing zero still fits at index
  // 33.
  assert(width >= 1 && width <= FIELD_MAX_WIDTH);
  *f = FieldText{};
  f->width = width;
}

std::string_view field_text_view(const FieldText& f) { return std::string_view(f.text, f.len); }

std::string field_text_shown(const FieldText& f) {
  std::string s(f.text, f.len);
  if (f.extra) s += f.extra;
  return s;
}

// A typed character: kept while there is room, else shown after the text.
static void field_type(FieldText* f, char c) {
  if (f->len < f->width) {
    f->text[f->len++] = c;
    f->text[f->len] = 0;
    f->extra = 0;
  } else {
    // With width 2 and "12" kept, typing 3 shows "123" while len stays 2; a further key replaces
    // the 3.
    f->extra = c;
  }
}

static void field_rub_out(FieldText* f) {
  f->extra = 0;
  if (f->len > 0) f->text[--f->len] = 0;
}

FieldAction text_field_key(FieldText* f, Key k) {
  switch (k.scan) {
    case SC_ENTER: f->extra = 0; return FIELD_ENTER;
    case SC_BACKSPACE: field_rub_out(f); return FIELD_SHOW;
    case SC_ESC: f->extra = 0; return FIELD_BLANK;
    case SC_X: return FIELD_EXIT;
    default: break;
  }
  // Cursor, function and Alt keys type nothing; like every key they show
  // the text again (after Esc blanked it).
  if (k.ch == 0) return FIELD_SHOW;
  field_type(f, char(k.ch));
  return FIELD_SHOW;
}

FieldAction bit_field_key(FieldText* f, Key k) {
  switch (k.scan) {
    case SC_ENTER: f->extra = 0; return FIELD_ENTER;
    case SC_BACKSPACE: field_rub_out(f); return FIELD_SHOW;
    case SC_X: return FIELD_EXIT;
    case SC_1:
    case SC_0:
      // The choice is by scan code, so k.ch may be something other than 0 or 1; field_bit_word
      // refuses such a word later.
      if (k.ch == 0) return FIELD_IGNORE;
      field_type(f, char(k.ch));
      return FIELD_SHOW;
    default: return FIELD_IGNORE;
  }
}

double field_number_value(std::string_view text) {
  // strtod needs a closing zero, which a string_view does not promise, hence the copy.
  char buf[FIELD_MAX_WIDTH + 1];
  size_t n = text.size() < size_t(FIELD_MAX_WIDTH) ? text.size() : size_t(FIELD_MAX_WIDTH);
  for (size_t i = 0; i < n; ++i) buf[i] = text[i];
  buf[n] = 0;
  return std::strtod(buf, nullptr);
}

int field_int_value(double v) {
  // Converting a non-finite or too large double to int is undefined, so this test comes first.
  if (!std::isfinite(v) || v <= -2147483648.0 || v >= 2147483648.0) return 0;
  return int(v);  // truncates toward zero
}

static int list_item_value(std::string_view item) {
  // The cut comes before blanks and sign are skipped, so they use up places: "  1234" reads as
  // 123.
  if (item.size() > LIST_ITEM_CHARS) item = item.substr(0, LIST_ITEM_CHARS);
  size_t i = 0;
  while (i < item.size() && (item[i] == ' ' || item[i] == '\t')) ++i;
  int sign = 1;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
    if (item[i] == '-') sign = -1;
    ++i;
  }
  int v = 0;  // at most five digits: no overflow
  while (i < item.size() && item[i] >= '0' && item[i] <= '9') v = v * 10 + (item[i++] - '0');
  return sign * v;
}

int field_list_values(std::string_view text, int out[LIST_MAX_ITEMS]) {
  int count = 0;
  size_t start = 0;
  while (count < LIST_MAX_ITEMS) {
    size_t comma = text.find(',', start);
    // An empty item still counts and reads as 0: "1,,2" stores 1, 0, 2.
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    out[count++] = list_item_value(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return count;
}

bool field_bit_word(std::string_view text, int L, LineWord* word) {
  if (int(text.size()) != L) return false;
  // The whole text is checked before the first bit is set, so a refused text leaves *word
  // unchanged.
  for (int p = 0; p < L; ++p)
    if (text[p] != '0' && text[p] != '1') return false;
  for (int p = 0; p < L; ++p) lineword_set(word, p, text[p] == '1');
  return true;
}
