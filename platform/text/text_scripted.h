// The scripted backend of the text screen, for tests: a key script in place
// of the terminal, and the dump of the finished run.
#pragma once
#include <string>

#include "platform/base/script.h"

// Runs the next text_start() on a key script. At the program's end
// (text_exit, or the script used up) the screen model, cursor, beeps and the
// log of drawn rows are written to dump_path for the test to load.
//
// The script is taken step by step: clock steps at its head take effect in
// text_start(), every other clock step as soon as the key before it has been
// read, so the code that handles that key already sees the new time.
// A character key arrives with scan code 0, as from the terminal; a key with
// character 0 keeps its scan code. When no key is left, text_read_key() and
// text_key_waiting() end the run with PLATFORM_EXIT_SCRIPT_END. The dump is
// a small text file (see text_scripted.cpp); it is written with stdio, so the
// file layer's fault injection never touches it. A null dump_path writes none.
void text_use_script(const Script& script, const char* dump_path);

// The dump of a finished scripted run, loaded into this process's
// screen model, so text_cell() and friends read the child's last screen.
struct TextDump {
  int exit_status;
  int beeps;
  int draw_count;            // rows drawn over the whole run
  std::string drawn_rows;    // per present: the rows drawn, as "1,5,6;2;..."
};
bool text_load_dump(const char* dump_path, TextDump* out);
