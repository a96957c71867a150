/*
 * Runs shell commands and gathers what they print, and starts the lab on a private X display where
 * its window can then be looked up.
 */
#include "tests/scanlab/scan_display.h"

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/child_run.h"

std::string shell_output(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  // With no pipe there is no exit status to report: *status keeps what the caller put there.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string display_env(const XvfbDisplay& x) { return "DISPLAY=" + x.name + " "; }

pid_t start_scanlab_on(const XvfbDisplay& x, const char* binary, const char* dir) {
  return spawn_program({binary}, {"DISPLAY=" + x.name, "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, "", dir);
}

std::string find_scanlab_window(const XvfbDisplay& x, std::chrono::seconds limit) {
  return xvfb_find_window(x, "^scanlab$", int(limit.count()));
}
