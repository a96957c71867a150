// The graphics screen's outside: an SDL2 window or a headless surface driven
// by a key script. The labs call gfx_start(); a test picks the headless
// backend and its script (gfx_headless.h) before it runs the lab's main
// sequence.
#pragma once
#include <string>

#include "platform/base/keys.h"

// Opens the window titled `title` (CP866, like every text here) or the
// headless surface, with the state of gfx_reset(); false with SDL's error
// text when no graphics screen can be had. The offscreen and dummy drivers
// are refused unless a test allowed them.
bool gfx_start(const char* title, std::string* error);
// Back to text mode: the window closes.
void gfx_stop();

// Presents the surface if it changed, then blocks until a key arrives:
// (scan code, CP866 character or 0). Closing the window ends the program
// with status 0. With no graphics started it does not wait for ever: it
// ends as gfx_not_initialised does.
Key gfx_read_key();
// Where working on without a graphics screen ends: "graphics are not
// initialised" on standard error (after what standard output holds) and
// status 1.
[[noreturn]] void gfx_not_initialised();
bool gfx_key_waiting();
void gfx_present();

// Ends the program with status, closing the window (headless: after the
// dump).
[[noreturn]] void gfx_exit(int status);

// The surface and palette as a PNG file (a snapshot of the screen).
bool gfx_write_png(const char* path);
// A rectangle of the surface, each pixel enlarged to scale x scale (1 to
// 16), as a PNG file: the programs' icons are drawn into the surface's
// corner and written this way. False for a rectangle off the screen.
bool gfx_write_png_area(const char* path, int left, int top, int width, int height, int scale);
