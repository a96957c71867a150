// The headless backend of the graphics screen, for tests: a surface with no
// window, driven by a key script, and the dump of the finished run.
#pragma once

#include "platform/base/script.h"

// The next gfx_start() is headless, on this script. At the program's end
// (gfx_exit, or the script used up) the surface and palette are written to
// dump_path for the test to load. With fail_message set, gfx_start() fails
// with that text (the labs' "graphics cannot be initialised" path). Clock
// steps of the script take effect when the key after them is read. Reading
// or polling for a key with the script used up ends the program with
// PLATFORM_EXIT_SCRIPT_END; a program that returns from main or calls exit()
// itself still leaves the dump, with exit status -1 in it.
void gfx_use_headless(const Script& script, const char* dump_path, const char* fail_message = nullptr);

// Each key a headless run reads appends a line to this file (none when
// empty): a hash of the screen the program showed while it waited for the
// key, FNV-1a over its RGBA bytes as a browser canvas holds them. Set in
// the test process; a run forked from it keeps it.
void gfx_headless_record_screens(const char* path);

// Loads a finished headless run's surface and palette into this process's
// surface. Returns the run's exit status through *status.
bool gfx_load_dump(const char* dump_path, int* status);

// Tests that run the SDL window on Xvfb's or SDL's offscreen driver say so;
// gfx_start() refuses those drivers otherwise.
void gfx_allow_offscreen_driver(bool allow);
