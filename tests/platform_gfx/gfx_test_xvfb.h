// A private X server for window tests and benchmarks: Xvfb picks a free
// display number itself (-displayfd), so parallel runs never collide.
#pragma once
#include <sys/types.h>

#include <string>

// Starts Xvfb with a screen of the given size ("800x600x24"); returns its
// pid and sets *display (":N"), or returns -1 when Xvfb is missing or did
// not start in 15 s.
pid_t gfx_test_start_xvfb(std::string* display, const char* screen = "800x600x24");
void gfx_test_stop_xvfb(pid_t pid);
