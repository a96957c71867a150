// Dialogs: panels with numeric or text input fields, text lines and one
// button, driven from the keyboard with a focus marker, a range check for
// numbers and a hint window naming the field and its range.
//
// A caller always goes create, add, run, read the values, restore the
// background, close. Fields are numbered from 1; coordinates of fields,
// text lines and the button are relative to the dialog's interior.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/keys.h"

enum {
  DIALOG_SLOTS = 3,  // dialogs 1..3
  DIALOG_FIELDS = 15,
  DIALOG_TEXTS = 5,
  DIALOG_TEXT_MAX = 90,
  DIALOG_LABEL_MAX = 40,
  DIALOG_BUTTON_MAX = 23,
  DIALOG_FIELD_TEXT_MAX = 255,
};

enum FieldKind { FIELD_NUMERIC, FIELD_TEXT };

struct DialogField {
  int16_t x = 0, y = 0;  // the label's place
  std::string label;
  int width = 0;  // digits or characters the field holds
  bool active = false;
  int16_t value = 0;
  int16_t max = 0, min = 0;
  FieldKind kind = FIELD_NUMERIC;
  std::string text;
};

struct DialogTextLine {
  int16_t x = 0, y = 0;
  std::string text;
};

struct Dialog {
  int field_count = 0, text_count = 0;
  DialogField fields[DIALOG_FIELDS];
  DialogTextLine texts[DIALOG_TEXTS];
  int16_t button_x = 0, button_y = 0;
  std::string button;
  int16_t x = 0, y = 0, w = 0, h = 0;
  int panel = 0;
  std::string title;
  bool in_use = false;
};

struct DialogPool {
  Dialog slots[DIALOG_SLOTS + 1];  // slot 0 unused
};

void dialog_pool_reset();
int dialog_pool_used();
const Dialog* dialog_get(int dialog);  // nullptr for a free or invalid number

// The lowest free dialog from 1 up, or 0 when all three are open (every
// operation on dialog 0 then does nothing and reads 0 or an empty text).
int dialog_create(int x, int y, int w, int h, std::string_view title);
// Fields beyond 15 and text lines beyond 5 are not added.
void dialog_add_field(int dialog, int x, int y, int width, int min, int max, std::string_view label,
                      FieldKind kind);
void dialog_add_text(int dialog, int x, int y, std::string_view text);
void dialog_set_button(int dialog, int x, int y, std::string_view caption);
// Draws the dialog and runs its keyboard loop until Enter on the button
// with every number in range.
void dialog_run(int dialog);
// The loop of dialog_run a key at a time: begin draws the dialog and the
// marker; each key is handled as in the loop (an edit it starts reads its
// own keys); true when the dialog has ended.
struct DialogRun {
  int dialog;
  int focus;  // 0 the button, 1..n the fields
};
void dialog_begin(int dialog, DialogRun* run);
bool dialog_key(DialogRun* run, Key k);
int16_t dialog_value(int dialog, int field);
std::string dialog_text(int dialog, int field);
void dialog_restore_under(int dialog);
void dialog_close(int dialog);
// True when field `field` is in its range; otherwise shows the hint window,
// waits for a key, puts the background back and returns false.
bool check_field_range(int dialog, int field);

// Where the focus marker of field `field` (0: the button) points, in
// interior coordinates.
struct DialogPoint {
  int x, y;
};
DialogPoint dialog_marker_point(int dialog, int field);
