// The set-up dialogs of the field structure and the set placement, and the
// random initial state.
#include "pathlab/field_setup.h"

#include "pathlab/dialog.h"
#include "pathlab/entry_row.h"
#include "pathlab/lab_random.h"
#include "pathlab/lab_text.h"
#include "pathlab/scheme.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"

// The answers end up in lab->field, from which place_tables and draw_scheme take their sizes, so
// this runs before both. Dialog fields are numbered from 1 in the order they are added: value 1 is
// the first dialog_add_field above, value 4 the last. Inserting a field in the middle shifts the
// numbers read below.
void enter_field_structure(PathLab* lab) {
  int d = dialog_create(140, 100, 350, 150, cp866("Ввод параметров коммутационного поля"));
  dialog_add_text(d, 10, 10, cp866("Введите структурные параметры"));
  dialog_add_text(d, 10, 20, cp866("коммутационного поля"));
  dialog_add_field(d, 10, 40, 1, FIELD_SWITCHES_A_MIN, FIELD_SWITCHES_A_MAX, cp866("Число коммутаторов на звене А"),
                   FIELD_NUMERIC);
  dialog_add_field(d, 10, 60, 1, FIELD_SWITCHES_B_MIN, FIELD_SWITCHES_B_MAX, cp866("Число коммутаторов на звене B"),
                   FIELD_NUMERIC);
  dialog_add_field(d, 10, 80, 2, FIELD_LINES_MIN, FIELD_LINES_MAX, cp866("Число входов в коммутатор звена А"),
                   FIELD_NUMERIC);
  dialog_add_field(d, 10, 100, 2, FIELD_LINES_MIN, FIELD_LINES_MAX, cp866("Число выходов из коммутатора звена B"),
                   FIELD_NUMERIC);
  dialog_set_button(d, 140, 130, cp866("Ввод"));
  dialog_run(d);
  FieldStructure* f = &lab->field;
  f->switches_a = dialog_value(d, 1);
  f->switches_b = dialog_value(d, 2);
  f->inputs_per_a = dialog_value(d, 3);
  f->outputs_per_b = dialog_value(d, 4);
  // Works on the structure just filled in, so it comes after all four assignments.
  field_derive(f);
  dialog_restore_under(d);
  dialog_close(d);
}

// The counts of both set types, asked until they fit on the outputs.
static void enter_set_counts(PathLab* lab) {
  // A rejected entry closes its dialog and the next pass builds a new one, so the loop is left
  // only with counts that fit.
  for (;;) {
    int d = dialog_create(140, 100, 320, 120, cp866("Размещение ДКПН и ТКПН"));
    dialog_add_text(d, 10, 10, cp866("Введите количество декадных и"));
    dialog_add_text(d, 10, 20, cp866("тональных комплектов приема номера."));
    dialog_add_field(d, 10, 50, 2, SETS_MIN, SETS_MAX, cp866("Количество ДКПН"), FIELD_NUMERIC);
    dialog_add_field(d, 10, 70, 2, SETS_MIN, SETS_MAX, cp866("Количество ТКПН"), FIELD_NUMERIC);
    dialog_set_button(d, 110, 100, cp866("Продолжить"));
    dialog_run(d);
    lab->sets.decade_count = dialog_value(d, 1);
    lab->sets.tone_count = dialog_value(d, 2);
    // Equality is allowed: with 6 outputs, 2 and 4 sets pass, while 3 and 4 make 7 and are asked
    // again.
    bool too_many = lab->sets.decade_count + lab->sets.tone_count > field_output_count(lab->field);
    if (too_many) {
      static constexpr auto line1 = cp866("Количество комплектов не должно");
      // The font is set before the width of line1 is measured, otherwise the warning could be
      // sized for another font.
      lab_default_font();
      warning_run(160, 200, gfx_text_width(line1) + 20, 60, line1, cp866("превышать количество выходов."), 85);
    }
    dialog_restore_under(d);
    dialog_close(d);
    if (!too_many) return;
  }
}

// Shared by the decade and the tone entry, which differ in the second line of the warning.
static constexpr auto DOUBLED_LINE1 = cp866("Проверьте, чтобы в один выход включался");

// Needs decade_count from enter_set_counts. The upper limit is the output count less one because
// outputs are numbered from 0: a field with 6 outputs takes 0 to 5.
static void enter_decade_outputs(PathLab* lab) {
  SetPlacement* s = &lab->sets;
  for (;;) {
    int d = entry_row_run(cp866("Размещение ДКПН"), cp866("Введите номера выходов, к которым подключены ДКПН:"),
                          LETTER_DECADE, s->decade_count, field_output_count(lab->field) - 1);
    // Dialog values count from 1 and the array from 0, hence the k - 1.
    for (int k = 1; k <= s->decade_count; ++k) s->decade_outputs[k - 1] = dialog_value(d, k);
    bool doubled = outputs_repeat(s->decade_outputs, s->decade_count);
    if (doubled) doubled_entry_warning(DOUBLED_LINE1, cp866("только один комплект"), 120);
    dialog_restore_under(d);
    dialog_close(d);
    if (!doubled) return;
  }
}

static void enter_tone_outputs(PathLab* lab) {
  SetPlacement* s = &lab->sets;
  for (;;) {
    int d = entry_row_run(cp866("Размещение ТКПН"),
                          cp866("А теперь введите номера выходов, к которым подключены ТКПН:"), LETTER_TONE,
                          s->tone_count, field_output_count(lab->field) - 1);
    for (int k = 1; k <= s->tone_count; ++k) s->tone_outputs[k - 1] = dialog_value(d, k);
    // A tone output may repeat neither another tone output nor a decade one, so the decade outputs
    // must have been accepted before this dialog runs.
    bool doubled = outputs_repeat(s->tone_outputs, s->tone_count) ||
                   outputs_shared(s->tone_outputs, s->tone_count, s->decade_outputs, s->decade_count);
    if (doubled) doubled_entry_warning(DOUBLED_LINE1, cp866("только один комплект !"), 120);
    dialog_restore_under(d);
    dialog_close(d);
    if (!doubled) return;
  }
}

// The order is fixed: the counts give the number of entry fields, and the tone check reads the
// decade outputs. The decade sets are drawn before the tone dialog opens, so the student sees
// which outputs are taken.
void place_sets(PathLab* lab) {
  SetPlacement* s = &lab->sets;
  enter_set_counts(lab);
  enter_decade_outputs(lab);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  for (int k = 0; k < s->decade_count; ++k) draw_set(lab, s->decade_outputs[k], LETTER_DECADE);
  enter_tone_outputs(lab);
  // Sorting puts the digits built by set_states in ascending order of outputs, the order in which
  // ask_set_states asks for them.
  outputs_sort(s->decade_outputs, s->decade_count);
  outputs_sort(s->tone_outputs, s->tone_count);
  gfx_set_colour(COLOUR_LIGHT_GREEN);
  for (int k = 0; k < s->tone_count; ++k) draw_set(lab, s->tone_outputs[k], LETTER_TONE);
}

// The three tables must already exist with the sizes of lab->field. Cells are addressed by line
// first and switch second.
void randomise_state(PathLab* lab) {
  const FieldStructure& f = lab->field;
  for (int i = 0; i < f.inputs_per_a; ++i)
    for (int a = 0; a < f.switches_a; ++a) table_set(lab->set_types_table, i, a, random_bit());
  for (int o = 0; o < f.outputs_per_b; ++o)
    for (int b = 0; b < f.switches_b; ++b) table_set(lab->outputs_table, o, b, random_bit());
  for (int j = 0; j < f.links_per_a; ++j)
    for (int a = 0; a < f.switches_a; ++a) {
      // The bit is kept in r so that the table and the drawing show the same state. Note the
      // argument order: table_set takes the link before the switch, draw_link_state the switch
      // before the link.
      int r = random_bit();
      table_set(lab->links_table, j, a, r);
      draw_link_state(lab, a, j, r);
    }
}
