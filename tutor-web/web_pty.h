// One tutor on its own pseudo-terminal: started in the course folder with
// an environment of its own, hung up by closing the terminal, reaped.
#pragma once
#include <sys/types.h>

#include <string>

enum {
  WEB_PTY_COLS = 80,
  WEB_PTY_ROWS = 25,
};

// Starts `program` (no arguments) in `folder` on a new pseudo-terminal of
// 80x25 with TERM=xterm-256color and a UTF-8 locale. Returns the terminal's
// master side (non-blocking, closed on exec) and the child in *pid, or -1
// with the cause in *error. A child that cannot enter the folder or start
// the program says so on the terminal and ends with status 127.
int web_pty_spawn(const std::string& program, const std::string& folder, pid_t* pid, std::string* error);
// Text for a wait status: "exit 0", "signal HUP".
std::string web_wait_status_text(int status);
