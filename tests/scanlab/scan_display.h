// Helpers for runs of the real scanlab binary: shell commands, polling, and
// the lab started in a window on a private Xvfb display (tests/support).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/xvfb_display.h"

std::string shell_output(const std::string& cmd, int* status = nullptr);

// Polls until `done` holds or the time is up.
template <class F>
bool wait_for(F done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// "DISPLAY=:n " for a shell command on the display.
std::string display_env(const XvfbDisplay& x);
// Starts the scanlab binary in `dir` on the Xvfb display, standard input and
// output on /dev/null (so the title wait passes at once).
pid_t start_scanlab_on(const XvfbDisplay& x, const char* binary, const char* dir);
// The id of the visible scanlab window, or "" after `limit`.
std::string find_scanlab_window(const XvfbDisplay& x, std::chrono::seconds limit);
