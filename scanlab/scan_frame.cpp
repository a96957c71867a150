/*
 * Runs the program from the console title to the final grade. After a key on the console it starts
 * the graphics screen, draws the fixed parts and then takes the stages in order, handing one
 * ScanDialogue from stage to stage. The sizes must be known before the exercise is filled, and the
 * first run must precede the second, which reads the requests it stored.
 */
#include "scanlab/scan_frame.h"

#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "scanlab/popups.h"
#include "scanlab/scan_dialogue.h"
#include "scanlab/screen_kit.h"
#include "scanlab/screen_layout.h"

// The title scrolls in below whatever the console showed; 55 characters a line.
void scanlab_title() {
  console_write_line(cp866("   ╒══════════════════════════════════════════════════╕"));
  console_write_line(cp866("   │   Л а б о р а т о р н а я   р а б о т а  N%  1   │"));
  console_write_line(cp866("   │                   по   курсу                     │"));
  console_write_line(cp866("   │           Ц И Ф Р О В Ы Е   С И С Т Е М          │"));
  console_write_line(cp866("   │                    Часть  2.                     │"));
  console_write_line(cp866("   │                                                  │"));
  console_write_line(cp866("   │                    < ТЕМА >                      │"));
  console_write_line(cp866("   │                                                  │"));
  console_write_line(cp866("   │              Программная  организация            │"));
  console_write_line(cp866("   │                  процесса  ввода                 │"));
  console_write_line(cp866("   ╘══════════════════════════════════════════════════╛"));
  console_write_line(cp866("                                                       "));
  console_write_line(cp866("   ╒══════════════════════════════════════════════════╕"));
  console_write_line(cp866("   │            Нажмите  любую  клавишу               │"));
  console_write_line(cp866("   ╘══════════════════════════════════════════════════╛"));
}

// The graphics screen could not be had: the reason on the console, a key,
// status 1.
static int graphics_failed(const std::string& message) {
  console_write_line("");
  // The message is converted from UTF-8 because the console lines are written in CP866.
  console_write_line("Graphics error: " + utf8_to_cp866(message));
  console_write_line("Error code =" + std::to_string(SCAN_GRAPHICS_ERROR_CODE));
  console_write_line("Press any key to halt.");
  // Gives time to read the reason before the program ends.
  console_wait_key();
  return 1;
}

int scanlab_main() {
  scanlab_title();
  console_wait_key();
  std::string error;
  // Everything that draws comes after this succeeds; on failure the reason is taken from error.
  if (!gfx_start("scanlab", &error)) return graphics_failed(error);

  build_fixed_screen();
  draw_exit_hint();

  static ScanDialogue d;  // large tables: kept off the stack
  d = ScanDialogue{};
  // Lives across the next two questions, since the first leaves the box open and the second closes
  // it.
  PopUp size_popup;
  d.starting_number = ask_starting_number(&size_popup);
  ask_matrix_size(&d, &size_popup);
  // Waits until here because R and L are known only after the size question.
  info_panel(d.error_count, d.grid.R, d.grid.L);
  // The starting number is the seed, so the same number and sizes give the same exercise again.
  start_exercise(&d.ex, d.starting_number, d.grid.R, d.grid.L);
  contents_display(&d);
  attention_box(1);
  first_scan_run(&d);
  end_of_run_box();
  attention_box(2);
  second_scan_run(&d);
  end_of_run_box();
  summary(d);
  // summary only draws, so this wait keeps the grade on screen.
  gfx_read_key();
  gfx_exit(0);
}
