// The graphics screen's outside: an SDL2 window or a headless surface driven
// by a key script. The labs call gfx_start(); a test picks the headless
// backend (and its script) before it runs the lab's main sequence.
#pragma once
#include <string>

#include "platform/base/keys.h"
#include "platform/base/script.h"

// Tests: the next gfx_start() is headless, on this script. At the program's
// end (gfx_exit, or the script used up) the surface and palette are written
// to dump_path for the test to load. With fail_message set, gfx_start()
// fails with that text (the labs' "graphics cannot be initialised" path).
// Clock steps of the script take effect when the key after them is read.
// Reading or polling for a key with the script used up ends the program
// with PLATFORM_EXIT_SCRIPT_END; a program that returns from main or calls
// exit() itself still leaves the dump, with exit status -1 in it.
void gfx_use_headless(const Script& script, const char* dump_path, const char* fail_message = nullptr);
// Tests that run the SDL window on Xvfb's or SDL's offscreen driver say so.
void gfx_allow_offscreen_driver(bool allow);

// Opens the window titled `title` (CP866, like every text here) or the
// headless surface, with the state of gfx_reset(); false with SDL's error
// text when no graphics screen can be had. The offscreen and dummy drivers
// are refused unless allowed above.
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

// The surface and palette as a PNG file (the headless snapshot).
bool gfx_write_png(const char* path);
// A rectangle of the surface, each pixel enlarged to scale x scale (1 to
// 16), as a PNG file: the programs' icons are drawn into the surface's
// corner and written this way. False for a rectangle off the screen.
bool gfx_write_png_area(const char* path, int left, int top, int width, int height, int scale);

// Tests: load a finished headless run's surface and palette into this
// process's surface. Returns the run's exit status through *status.
bool gfx_load_dump(const char* dump_path, int* status);
