// A program on a pseudo-terminal (80x25 by default, TERM xterm-256color,
// a UTF-8 locale), as a user's terminal runs it: what it writes is read and
// counted, keys are written to it.
#pragma once
#include <sys/types.h>

#include <string>

struct BenchPty {
  int fd = -1;
  pid_t pid = -1;
  std::string out;  // everything read so far
};

// Starts argv (argv[0] a path) in `folder` (or the current one when empty).
bool bench_pty_spawn(BenchPty* t, const char* const* argv, const std::string& folder = "", int cols = 80,
                     int rows = 25);
// Reads what is there within timeout_ms: the bytes read, 0 when nothing
// came, -1 when the terminal is closed.
long bench_pty_read(BenchPty* t, int timeout_ms);
// Reads until `text` has appeared in the output; false after timeout_ms.
bool bench_pty_wait_for(BenchPty* t, const char* text, int timeout_ms = 5000);
// Reads until the terminal has been quiet for quiet_ms; the bytes read.
long bench_pty_drain(BenchPty* t, int quiet_ms);
// Writes bytes as typed keys; false when they could not all be written.
bool bench_pty_type(BenchPty* t, const char* bytes, size_t count);
// Waits for the program to end, reading meanwhile so that it never blocks on
// a full terminal while it restores it.
void bench_pty_wait_exit(BenchPty* t);
// Ends the program (SIGKILL) if it still runs and closes the terminal.
void bench_pty_end(BenchPty* t);
