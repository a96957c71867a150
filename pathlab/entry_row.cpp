/*
 * Builds ready-made dialogs on top of the dialog pool. entry_row_run leaves its dialog open and
 * returns the number, so that the values can still be read, while the warnings restore the
 * background and close theirs before returning.
 */
#include "pathlab/entry_row.h"

#include <string>

#include "pathlab/dialog.h"
#include "pathlab/lab_text.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

std::string entry_row_header(std::string_view letter, int count) {
  std::string header;
  for (int k = 1; k <= count; ++k) {
    header += letter;
    header += lab_number(k);
    // The extra blank keeps the columns even: with a one-character letter, both "A9" and "A10"
    // fill five characters, the same as step in entry_row_run.
    if (k < 10) header += " ";
    header += "  ";
  }
  return header;
}

int entry_row_run(std::string_view title, std::string_view prompt, std::string_view letter, int count, int max) {
  lab_default_font();
  int step = gfx_text_width("00000");
  // The dialog is as wide as the row or the prompt needs, whichever is more.
  int w1 = step * count + 20, w2 = gfx_text_width(prompt) + 20;
  int d = dialog_create(10, 420, w1 > w2 ? w1 : w2, 55, title);
  dialog_add_text(d, 10, 1, prompt);
  for (int k = 1; k <= count; ++k) dialog_add_field(d, (k - 1) * step + 5, 21, 2, 0, max, "", FIELD_NUMERIC);
  dialog_add_text(d, 13, 11, entry_row_header(letter, count));
  dialog_set_button(d, 10, 40, cp866("Готово"));
  dialog_run(d);
  return d;
}

void warning_run(int x, int y, int w, int h, std::string_view line1, std::string_view line2, int button_x) {
  int d = dialog_create(x, y, w, h, cp866("Предупреждение"));
  dialog_add_text(d, 10, 10, line1);
  dialog_add_text(d, 10, 20, line2);
  dialog_set_button(d, button_x, 40, cp866("Продолжить"));
  dialog_run(d);
  dialog_restore_under(d);
  dialog_close(d);
}

void doubled_entry_warning(std::string_view line1, std::string_view line2, int button_x) {
  lab_default_font();
  int w = gfx_text_width(std::string(line1) + "00");
  warning_run(10, 335, w, 7 * gfx_text_height("0"), line1, line2, button_x);
}
