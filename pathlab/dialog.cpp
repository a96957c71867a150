// The dialog pool, dialog drawing, the keyboard loop with its focus marker,
// field editing and the range hint.
//
// Sections: pool | drawing | range hint | editing | keyboard loop
#include "pathlab/dialog.h"

#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"

static DialogPool g_dialogs;

// ---------------------------------------------------------------------------
// Pool

static Dialog* dialog_slot(int dialog) {
  // Zero, negative, too large and closed numbers all give nullptr, so a caller whose dialog_create
  // failed can go on using 0.
  if (dialog <= 0 || dialog > DIALOG_SLOTS) return nullptr;
  Dialog* d = &g_dialogs.slots[dialog];
  return d->in_use ? d : nullptr;
}

// Fields are numbered from 1 but stored from 0, so field 1 is fields[0]; field 0, the button in
// focus numbers, gives nullptr.
static DialogField* dialog_field(int dialog, int field) {
  Dialog* d = dialog_slot(dialog);
  if (!d || field < 1 || field > d->field_count) return nullptr;
  return &d->fields[field - 1];
}

void dialog_pool_reset() {
  for (Dialog& d : g_dialogs.slots) d = Dialog{};
}

int dialog_pool_used() {
  int n = 0;
  for (int i = 1; i <= DIALOG_SLOTS; ++i) n += g_dialogs.slots[i].in_use;
  return n;
}

const Dialog* dialog_get(int dialog) { return dialog_slot(dialog); }

int dialog_create(int x, int y, int w, int h, std::string_view title) {
  for (int i = 1; i <= DIALOG_SLOTS; ++i) {
    Dialog* d = &g_dialogs.slots[i];
    if (d->in_use) continue;
    // The panel is made before the slot is touched: if panel_create returns 0, the slot stays
    // free.
    int panel = panel_create(x, y, w, h, COLOUR_DARK_GREY, title, true);
    if (panel == 0) return 0;
    *d = Dialog{};
    d->x = int16_t(x);
    d->y = int16_t(y);
    d->w = int16_t(w);
    d->h = int16_t(h);
    d->panel = panel;
    d->title = lab_bounded(title, PANEL_TITLE_MAX);
    d->in_use = true;
    return i;
  }
  return 0;
}

// The order of the calls fixes the field numbers, the first added being 1. A value starts at 0, so
// a field with min above 0 fails the range check until it is edited.
void dialog_add_field(int dialog, int x, int y, int width, int min, int max, std::string_view label,
                      FieldKind kind) {
  Dialog* d = dialog_slot(dialog);
  if (!d || d->field_count >= DIALOG_FIELDS) return;
  DialogField* f = &d->fields[d->field_count++];
  *f = DialogField{};
  f->x = int16_t(x);
  f->y = int16_t(y);
  f->label = lab_bounded(label, DIALOG_LABEL_MAX);
  f->width = width < 1 ? 1 : (width > DIALOG_FIELD_TEXT_MAX ? DIALOG_FIELD_TEXT_MAX : width);
  f->active = true;
  f->min = int16_t(min);
  f->max = int16_t(max);
  f->kind = kind;
}

void dialog_add_text(int dialog, int x, int y, std::string_view text) {
  Dialog* d = dialog_slot(dialog);
  if (!d || d->text_count >= DIALOG_TEXTS) return;
  DialogTextLine* t = &d->texts[d->text_count++];
  t->x = int16_t(x);
  t->y = int16_t(y);
  t->text = lab_bounded(text, DIALOG_TEXT_MAX);
}

void dialog_set_button(int dialog, int x, int y, std::string_view caption) {
  Dialog* d = dialog_slot(dialog);
  if (!d) return;
  d->button_x = int16_t(x);
  d->button_y = int16_t(y);
  d->button = lab_bounded(caption, DIALOG_BUTTON_MAX);
}

int16_t dialog_value(int dialog, int field) {
  DialogField* f = dialog_field(dialog, field);
  return f ? f->value : 0;
}

std::string dialog_text(int dialog, int field) {
  DialogField* f = dialog_field(dialog, field);
  return f ? f->text : std::string();
}

void dialog_restore_under(int dialog) {
  if (Dialog* d = dialog_slot(dialog)) panel_restore_under(d->panel);
}

void dialog_close(int dialog) {
  Dialog* d = dialog_slot(dialog);
  if (!d) return;
  // The panel goes first, since clearing the slot also wipes its number; dialog_restore_under must
  // therefore be called before closing.
  panel_free(d->panel);
  *d = Dialog{};
}

// ---------------------------------------------------------------------------
// Drawing

static int text_w(std::string_view t) { return gfx_text_width(t); }
static int digit_w() { return gfx_text_width("0"); }
static int digit_h() { return gfx_text_height("0"); }

// The point lies right of the input box. With digits 8 pixels wide and width 2, it stands (2 + 3)
// * 8 = 40 pixels after the label, while the box frame ends at 8 + 3 * 8 + 2 = 34.
DialogPoint dialog_marker_point(int dialog, int field) {
  Dialog* d = dialog_slot(dialog);
  if (!d) return DialogPoint{0, 0};
  lab_default_font();
  if (field == 0) return DialogPoint{d->button_x + text_w(d->button + "000"), d->button_y + 5};
  DialogField* f = dialog_field(dialog, field);
  if (!f) return DialogPoint{0, 0};
  return DialogPoint{f->x + text_w(f->label) + digit_w() * (f->width + 3), f->y + 4};
}

static std::string field_shown(const DialogField& f) {
  return f.kind == FIELD_NUMERIC ? lab_number(f.value) : f.text;
}

static void draw_field(const Dialog& d, int field) {
  const DialogField& f = d.fields[field - 1];
  int p = d.panel;
  gfx_set_colour(COLOUR_BLACK);
  panel_text(p, f.x + 1, f.y + 1, f.label);
  gfx_set_colour(COLOUR_LIGHT_GREY);
  panel_text(p, f.x, f.y, f.label);
  // draw_edit_box and draw_edit_done compute this same box, and dialog_marker_point must stay
  // clear of it, so change them together.
  int bx = f.x + text_w(f.label) + 8, bw = digit_w() * (f.width + 1), bh = digit_h();
  panel_rect(p, bx - 2, f.y - 2, bx + bw + 1, f.y + bh + 1);
  gfx_set_colour(COLOUR_BLACK);
  panel_rect(p, bx - 1, f.y - 1, bx + bw + 2, f.y + bh + 2);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_text(p, bx + 1, f.y + 1, field_shown(f));
}

static void draw_button(const Dialog& d) {
  int p = d.panel, bx = d.button_x, by = d.button_y;
  int w = text_w(d.button + "00"), h = gfx_text_height(cp866("Щ"));
  gfx_set_colour(COLOUR_LIGHT_GREY);
  // The order makes the button look raised: the black frame covers the right and bottom edges of
  // the grey one, then the bar covers the black left and top edges.
  panel_rect(p, bx - 1, by - 4, bx + w + 1, by + h + 4);
  gfx_set_colour(COLOUR_BLACK);
  panel_rect(p, bx, by - 3, bx + w + 1, by + h + 4);
  gfx_set_fill_colour(COLOUR_DARK_GREY);
  panel_bar(p, bx, by - 3, bx + w, by + h + 3);
  panel_text(p, bx + 8, by, d.button);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_text(p, bx + 9, by + 1, d.button);
}

static void draw_dialog(const Dialog& d) {
  panel_draw(d.panel);
  lab_default_font();
  for (int i = 1; i <= d.field_count; ++i)
    if (d.fields[i - 1].active) draw_field(d, i);
  for (int i = 0; i < d.text_count; ++i) {
    const DialogTextLine& t = d.texts[i];
    gfx_set_colour(COLOUR_BLACK);
    panel_text(d.panel, t.x + 1, t.y + 1, t.text);
    gfx_set_colour(COLOUR_LIGHT_GREEN);
    panel_text(d.panel, t.x, t.y, t.text);
  }
  draw_button(d);
}

// A triangle with its tip at the marker point, facing the field. Drawing it in dark grey, the
// panel's colour, erases it. The dialog must be open, as d is used unchecked.
static void draw_marker(int dialog, int field, int colour) {
  const Dialog* d = dialog_slot(dialog);
  DialogPoint m = dialog_marker_point(dialog, field);
  gfx_set_colour(colour);
  panel_line(d->panel, m.x + 4, m.y + 4, m.x + 4, m.y - 4);
  panel_line(d->panel, m.x, m.y, m.x + 4, m.y + 4);
  panel_line(d->panel, m.x, m.y, m.x + 4, m.y - 4);
}

// ---------------------------------------------------------------------------
// Range hint

bool check_field_range(int dialog, int field) {
  DialogField* f = dialog_field(dialog, field);
  if (!f) return true;
  if (f->min <= f->value && f->value <= f->max) return true;
  lab_default_font();
  std::string message = cp866("диапазон ввода - от ").str() + lab_number(f->min) + cp866(" до ").str() +
                        lab_number(f->max) + ".";
  int w1 = text_w("000000" + f->label), w2 = text_w(message + "00");
  int hint = panel_create(10, 25, w1 > w2 ? w1 : w2, 6 * digit_h(), COLOUR_RED, cp866("Полезный совет"), true);
  panel_draw(hint);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_text(hint, 8, 8, cp866("Для пункта"));
  gfx_set_colour(COLOUR_WHITE);
  panel_text(hint, 8, 18, "[ " + f->label + " ]");
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_text(hint, 8, 28, message);
  // This key only dismisses the hint; it is consumed here and does not reach the edit or the
  // focus.
  gfx_read_key();
  panel_restore_under(hint);
  panel_free(hint);
  return false;
}

// ---------------------------------------------------------------------------
// Editing

enum {
  // A key from "0" (48) up, on a field, starts editing it with that
  // character; a lower one (blank, Tab, Backspace) moves the focus instead.
  FIELD_START_MIN = '0',
  // A text field takes the codes from the blank to the lower-case "я" (EFh);
  // those above it ("Ё", "ё", the signs "°", "№", "■" and the rest of the
  // code page's last row) are dropped.
  TEXT_CHAR_MIN = ' ',
  TEXT_CHAR_MAX = 0xEF,
};

// Takes digits only; an empty text gives 0. The limit is tested after each digit, so even a
// 255-digit text cannot overflow v: "40000" passes 4000, reaches 40000 and returns 32767.
static int16_t number_of(const std::string& digits) {
  long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > INT16_MAX) return INT16_MAX;
  }
  return int16_t(v);
}

// The box while editing: white, the text so far and a "_" cursor in black.
static void draw_edit_box(const Dialog& d, const DialogField& f, const std::string& text) {
  int bx = f.x + text_w(f.label) + 8, bw = digit_w() * (f.width + 1), bh = digit_h();
  gfx_set_fill_colour(COLOUR_WHITE);
  // The bar wipes the previous text, so nothing is left behind after Backspace. The box is one
  // digit wider than the field, which leaves room for the cursor.
  panel_bar(d.panel, bx, f.y, bx + bw, f.y + bh);
  gfx_set_colour(COLOUR_BLACK);
  panel_text(d.panel, bx + 1, f.y + 1, text + "_");
}

// Puts the normal colours back inside the box; the frame lies just outside the bar and needs no
// redrawing.
static void draw_edit_done(const Dialog& d, const DialogField& f) {
  int bx = f.x + text_w(f.label) + 8, bw = digit_w() * (f.width + 1), bh = digit_h();
  gfx_set_fill_colour(COLOUR_DARK_GREY);
  panel_bar(d.panel, bx, f.y, bx + bw, f.y + bh);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  panel_text(d.panel, bx + 1, f.y + 1, field_shown(f));
}

// start: the character that began the edit, or 0 for Enter.
static void edit_numeric(int dialog, int field, uint8_t start) {
  Dialog* d = dialog_slot(dialog);
  DialogField* f = &d->fields[field - 1];
  std::string text;
  // The old value is not offered for editing: the box starts empty, and a starting character that
  // is no digit, such as a letter, is dropped.
  if (start >= '0' && start <= '9') text.push_back(char(start));
  for (;;) {
    draw_edit_box(*d, *f, text);
    Key k = gfx_read_key();
    if (k.ch >= '0' && k.ch <= '9') {
      if (int(text.size()) < f->width) text.push_back(char(k.ch));
    } else if (k.ch == KEY_BACKSPACE) {
      if (!text.empty()) text.pop_back();
    } else if (k.ch == KEY_ENTER) {
      // The value is stored before the check because check_field_range reads it from the field.
      // With a range of 2..6, "9" brings up the hint and an empty box; Enter on that gives 0 and
      // is refused too, so the edit ends only with a number in range.
      f->value = number_of(text);
      if (check_field_range(dialog, field)) break;
      text.clear();
    }
  }
  draw_edit_done(*d, *f);
}

static void edit_text(int dialog, int field, uint8_t start) {
  Dialog* d = dialog_slot(dialog);
  DialogField* f = &d->fields[field - 1];
  // Unlike a number, a text is continued: the starting character is appended to what the field
  // already holds, if there is room.
  std::string text = f->text;
  if (start != 0 && int(text.size()) < f->width) text.push_back(char(start));
  for (;;) {
    draw_edit_box(*d, *f, text);
    Key k = gfx_read_key();
    if (k.ch >= TEXT_CHAR_MIN && k.ch <= TEXT_CHAR_MAX) {
      if (int(text.size()) < f->width) text.push_back(char(k.ch));
    } else if (k.ch == KEY_BACKSPACE) {
      if (!text.empty()) text.pop_back();
    } else if (k.ch == KEY_ENTER) {
      f->text = text;
      break;
    }
  }
  draw_edit_done(*d, *f);
}

// ---------------------------------------------------------------------------
// Keyboard loop

enum FocusMove { FOCUS_STAY, FOCUS_NEXT, FOCUS_PREVIOUS };

static FocusMove focus_move_of(Key k) {
  if (k.ch == 0) {
    if (k.scan == SC_RIGHT || k.scan == SC_DOWN) return FOCUS_NEXT;
    if (k.scan == SC_LEFT || k.scan == SC_UP || k.scan == SC_SHIFT_TAB) return FOCUS_PREVIOUS;
    return FOCUS_STAY;
  }
  if (k.ch == KEY_TAB || k.ch == ' ') return FOCUS_NEXT;
  if (k.ch == KEY_BACKSPACE) return FOCUS_PREVIOUS;
  return FOCUS_STAY;
}

// The focus moves in a ring of the button (0) and fields 1..n. With n = 3, next goes 1, 2, 3, 0,
// and previous from the button goes to 3.
static int focus_after(int focus, int n, FocusMove move) {
  if (n == 0) return 0;
  if (move == FOCUS_NEXT) return focus < n ? focus + 1 : 0;
  if (move == FOCUS_PREVIOUS) return focus > 0 ? focus - 1 : n;
  return focus;
}

// Does not stop at the first bad field, so each one shows its hint in turn. Text fields are
// checked too: their value stays 0, so their min and max must include 0 or the button cannot end
// the dialog.
static bool all_in_range(int dialog, int n) {
  bool ok = true;
  for (int i = 1; i <= n; ++i)
    if (!check_field_range(dialog, i)) ok = false;
  return ok;
}

void dialog_begin(int dialog, DialogRun* run) {
  run->dialog = dialog;
  run->focus = 0;
  Dialog* d = dialog_slot(dialog);
  // For a dialog that is not open nothing is drawn, and the first dialog_key then returns true.
  if (!d) return;
  draw_dialog(*d);
  run->focus = d->field_count > 0 ? 1 : 0;
  draw_marker(dialog, run->focus, COLOUR_WHITE);
}

bool dialog_key(DialogRun* run, Key k) {
  Dialog* d = dialog_slot(run->dialog);
  if (!d) return true;
  int n = d->field_count, old = run->focus;
  if (k.ch == KEY_ENTER && run->focus == 0) {
    // When a number is out of range, the focus stays on the button and the dialog goes on.
    if (all_in_range(run->dialog, n)) return true;
  } else if (k.ch == KEY_ENTER || (k.ch >= FIELD_START_MIN && run->focus > 0)) {
    uint8_t start = k.ch == KEY_ENTER ? 0 : k.ch;
    if (d->fields[run->focus - 1].kind == FIELD_NUMERIC)
      edit_numeric(run->dialog, run->focus, start);
    else
      edit_text(run->dialog, run->focus, start);
    // A finished edit moves on by itself, from the last field to the button.
    run->focus = focus_after(run->focus, n, FOCUS_NEXT);
  } else {
    run->focus = focus_after(run->focus, n, focus_move_of(k));
  }
  lab_default_font();
  // Erase first, then draw: when the focus has not moved, both calls hit the same place and the
  // marker must end up white.
  draw_marker(run->dialog, old, COLOUR_DARK_GREY);
  draw_marker(run->dialog, run->focus, COLOUR_WHITE);
  return false;
}

void dialog_run(int dialog) {
  DialogRun run;
  dialog_begin(dialog, &run);
  while (!dialog_key(&run, gfx_read_key())) {}
}
