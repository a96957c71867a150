// The labs' text-mode moments before and after the graphics screen: lines in
// CP866 written to the terminal in its own encoding, and a wait for one key.
#pragma once
#include <string_view>

#include "../base/keys.h"

void console_write_line(std::string_view cp866_text);  // adds a line break
// One key from the terminal, raw and without echo. With no terminal on
// standard input it returns at once; under a headless test script it takes
// the script's next key.
Key console_wait_key();
