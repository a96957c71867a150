// The SDL2 window backend, internal to platform/gfx (gfx_window_sdl.cpp).
#pragma once
#include <string>

#include "platform/base/keys.h"

bool gfx_window_start(const char* title, std::string* error);
void gfx_window_stop();
Key gfx_window_read_key();
bool gfx_window_key_waiting();
void gfx_window_present();
// Ends the program from the window, closing it on the way.
[[noreturn]] void gfx_window_exit(int status);
