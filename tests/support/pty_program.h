// A program on a pseudo-terminal of the test's own: what it writes is read
// back, typed text is sent to it and the window can be resized.
//
//   PtyProgram p;
//   ASSERT_TRUE(p.start({TUTOR}, dir.path, {"TERM=xterm-256color", "LC_ALL"}));
//   ASSERT_TRUE(p.read_until("Password"));
//   p.type("\r");
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct PtyProgram {
  int master = -1;
  pid_t pid = -1;
  std::string out;  // everything the program wrote

  // argv[0] is the program's path, dir its current folder; env as for
  // apply_env, applied in the child before the program starts.
  bool start(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
             int cols = 80, int rows = 25);
  // Reads until `text` comes at or after offset `from` of out; false after
  // timeout_ms or at the end of the output.
  bool read_until(const std::string& text, size_t from = 0, int timeout_ms = 10000);
  void type(const std::string& text);
  // The kernel tells the program with SIGWINCH.
  void resize(int cols, int rows);
  int wait(int timeout_seconds = 10);  // exit status, as wait_exit
  ~PtyProgram();  // kills a program still running
};
