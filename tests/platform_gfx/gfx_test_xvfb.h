// A private X server for window tests and benchmarks: Xvfb picks a free
// display number itself (-displayfd), so parallel runs never collide.
#pragma once
#include <sys/types.h>

#include <string>

// Starts Xvfb with an 800x600 screen; returns its pid and sets *display
// (":N"), or returns -1 when Xvfb is missing or did not start in 15 s.
pid_t gfx_test_start_xvfb(std::string* display);
void gfx_test_stop_xvfb(pid_t pid);
