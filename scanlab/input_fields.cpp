/*
 * Runs the input fields on the graphics screen: paints a strip, feeds keys to a key rule until
 * Enter, and converts the kept text for the caller. The three field functions differ in the
 * strip's place, the key rule and the conversion around the shared field_run loop. The note on
 * screen is remembered in one file-wide variable, and the next key read here removes it.
 */
#include "scanlab/input_fields.h"

#include <cassert>
#include <string>

#include "platform/gfx/gfx_backend.h"
#include "scanlab/screen_kit.h"

// The exit key closes the graphics screen and ends the program, no grade.
[[noreturn]] static void field_exit() { gfx_exit(0); }

struct FieldPlace {
  int x, y;            // text position
  int strip_x, blocks; // the strip
};

static void field_strip(const FieldPlace& p) { kit_blocks(p.strip_x, p.y, COLOUR_LIGHT_GREY, p.blocks); }

static void field_show(const FieldPlace& p, const FieldText& f) {
  kit_text(p.x, p.y, COLOUR_BLACK, field_text_shown(f));
}

// The note on screen, if any.
struct FieldNote {
  bool shown;
  int column, row, window;
  size_t length;
};

static FieldNote g_note;

void field_note(int column, int row, std::string_view cp866_text, int window) {
  cell_text(column, row, cp866_text, window);
  // CP866 has one byte per character, so the byte count is also the number of cells to blank
  // later.
  g_note = FieldNote{true, column, row, window, cp866_text.size()};
}

static void field_note_clear() {
  if (!g_note.shown) return;
  g_note.shown = false;
  cell_text(g_note.column, g_note.row, std::string(g_note.length, ' '), g_note.window);
}

static Key field_read_key() {
  Key k = gfx_read_key();
  field_note_clear();
  return k;
}

using FieldKeyFn = FieldAction (*)(FieldText*, Key);

// Reads keys until Enter; the final text stays on the strip.
static void field_run(const FieldPlace& p, FieldText* f, FieldKeyFn on_key) {
  field_strip(p);
  for (;;) {
    FieldAction a = on_key(f, field_read_key());
    if (a == FIELD_IGNORE) continue;
    if (a == FIELD_EXIT) field_exit();
    // The strip is painted before the text, otherwise a rubbed-out character would stay visible.
    field_strip(p);
    if (a == FIELD_ENTER) break;
    if (a == FIELD_SHOW) field_show(p, *f);
  }
  // Enter has already dropped the extra character, so what stays on screen is exactly the text
  // that gets converted.
  field_show(p, *f);
}

double number_field(int x, int y, NumberFieldStyle style, int width) {
  FieldPlace p = style == NUMBER_WIDE ? FieldPlace{x, y, x - 20, 13} : FieldPlace{x, y, x, 3};
  FieldText f;
  field_text_init(&f, width);
  field_run(p, &f, text_field_key);
  return field_number_value(field_text_view(f));
}

bool bit_word_field(int x, int y, int L, LineWord* answer) {
  assert(L >= SCAN_MIN_SIZE && L <= SCAN_MAX_SIZE);
  FieldPlace p{x, y, x - 20, 15};
  FieldText f;
  // With width L a further digit is only shown, so the word cannot grow longer than L.
  field_text_init(&f, L);
  field_run(p, &f, bit_field_key);
  return field_bit_word(field_text_view(f), L, answer);
}

int list_field(int x, int y, int width, int out[LIST_MAX_ITEMS]) {
  FieldPlace p{x, y, x - 20, 40};
  FieldText f;
  field_text_init(&f, width);
  field_run(p, &f, text_field_key);
  return field_list_values(field_text_view(f), out);
}
