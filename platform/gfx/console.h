// The labs' text-mode moments before and after the graphics screen: lines in
// CP866 written to the terminal in its own encoding, and a wait for one key.
#pragma once
#include <string_view>

#include "platform/base/keys.h"

// Writes a line (and a line break) in the character set of the terminal's
// locale: UTF-8 (also for a plain ASCII locale), else through iconv (CP866
// itself, KOI8-R, ISO-8859-5), '?' for a character the set lacks. Control
// bytes show as their PC glyphs, never raw.
void console_write_line(std::string_view cp866_text);
// One key from the terminal, raw and without echo. With no terminal on
// standard input it returns at once; under a headless test script it takes
// the script's next key.
Key console_wait_key();
