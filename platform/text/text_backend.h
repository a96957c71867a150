// The text screen's outside: a real terminal (ncursesw) or a key script for
// tests. A program chooses nothing: main() starts the terminal, a test picks
// the script before it runs the program's main sequence.
#pragma once
#include <string>

#include "platform/base/keys.h"
#include "platform/base/script.h"

// Tests: run the next text_start() on a key script. At the program's end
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

// Enters the text screen: the terminal (UTF-8 locale needed; a terminal
// smaller than 80x25 shows a notice until enlarged) or the script. False with
// a one-line message when it cannot (not a terminal, no UTF-8, TERM unset,
// unknown or without cursor addressing, as "dumb"); the terminal is not
// touched then. On the terminal the page sits at the top left; keys are read
// from the escape sequences of the common terminals whatever TERM says; a
// lone Esc counts after 25 ms, or after ESCDELAY milliseconds when that is
// set; every fatal signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, a crash, ...)
// restores the terminal once and ends the process by that signal, whatever
// the program was doing; exit() restores it too.
bool text_start(std::string* error);

// Draws what changed on the page shown, then blocks until a key arrives.
// Keys typed while the terminal is too small are not taken.
Key text_read_key();
// True when a key is waiting (draws what changed first).
bool text_key_waiting();
// Draws what changed now.
void text_present();

// Ends the program: the terminal is restored (or the dump written), open
// files closed, and the process exits with `status`.
[[noreturn]] void text_exit(int status);

// Tests: the dump of a finished scripted run, loaded into this process's
// screen model, so text_cell() and friends read the child's last screen.
struct TextDump {
  int exit_status;
  int beeps;
  int draw_count;            // rows drawn over the whole run
  std::string drawn_rows;    // per present: the rows drawn, as "1,5,6;2;..."
};
bool text_load_dump(const char* dump_path, TextDump* out);
