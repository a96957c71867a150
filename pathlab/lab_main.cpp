// Start-up, the phases of the exercise in their fixed order, and the exit.
#include "pathlab/lab_main.h"

#include "pathlab/dialog.h"
#include "pathlab/field_setup.h"
#include "pathlab/lab_random.h"
#include "pathlab/lab_text.h"
#include "pathlab/panel.h"
#include "pathlab/path_search.h"
#include "pathlab/scheme.h"
#include "pathlab/splash.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx_backend.h"

static void show_title() {
  int d = dialog_create(180, 150, 280, 110, cp866("Цикл: \"Поиск СП в КП\""));
  dialog_add_text(d, 10, 10, cp866("     Лабораторная работа N1"));
  dialog_add_text(d, 10, 40, cp866("   \"Поиск пути в двухзвенном"));
  dialog_add_text(d, 10, 50, cp866("      коммутационном поле\""));
  dialog_set_button(d, 80, 90, cp866("Начать работу"));
  dialog_run(d);
  dialog_restore_under(d);
  dialog_close(d);
}

static void place_tables(PathLab* lab) {
  const FieldStructure& f = lab->field;
  lab->links_table = table_create(f.links_per_a, f.switches_a, cp866("МСПЛ"), TABLE_NUMBERS);
  table_place(lab->links_table, 10, 25);
  lab->outputs_table = table_create(f.outputs_per_b, f.switches_b, cp866("МС ВЫХ"), TABLE_NUMBERS);
  table_place(lab->outputs_table, 160, 25);
  lab->set_types_table = table_create(f.inputs_per_a, f.switches_a, cp866("Тип ТА"), TABLE_LETTERS);
  table_place(lab->set_types_table, 10, 160);
}

// One line is read and thrown away: every key up to Enter is swallowed.
static void wait_for_enter() {
  for (;;) {
    Key k = gfx_read_key();
    if (k.ch == KEY_ENTER) return;
  }
}

int pathlab_main() {
  // Without graphics nothing can be drawn: the console has the error line,
  // then the graphics layer's own word, and the status is 1.
  if (!show_splash()) gfx_not_initialised();
  panel_pool_reset();
  dialog_pool_reset();
  table_pool_reset();
  static PathLab lab;
  lab = PathLab{};
  show_title();
  random_seed(random_seed_from_clock());
  enter_field_structure(&lab);
  place_tables(&lab);
  draw_scheme(&lab);
  place_sets(&lab);
  randomise_state(&lab);
  table_draw_cells(lab.set_types_table);
  table_draw_cells(lab.outputs_table);
  table_draw_cells(lab.links_table);
  fill_request_buffer(&lab);
  process_requests(&lab);
  wait_for_enter();
  gfx_exit(0);
}
