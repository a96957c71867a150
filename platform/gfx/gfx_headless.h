// The headless backend, internal to platform/gfx: a surface with no window,
// driven by a test's key script.
#pragma once
#include <string>

#include "platform/base/keys.h"

bool gfx_headless_active();
bool gfx_headless_start(std::string* error);
// The next key of the script (clock steps on the way take effect). A used-up
// script ends the program with PLATFORM_EXIT_SCRIPT_END after the dump.
Key gfx_headless_read_key();
bool gfx_headless_key_waiting();
// Writes the dump (once) and ends the program with status.
[[noreturn]] void gfx_headless_exit(int status);
