// The text screen's outside: a real terminal (ncursesw) or a key script for
// tests. A program chooses nothing: main() starts the terminal, a test picks
// the script (text_scripted.h) before it runs the program's main sequence.
#pragma once
#include <string>

#include "platform/base/keys.h"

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
