// Running the real programs as a script or a person at a shell would: in a
// new session without a controlling terminal (or on a pseudo-terminal of
// the test's own), with no display, standard output and error kept apart.
#pragma once
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, -signal, or -1 when it did not end in time
  std::string out, err;
};

// argv[0] is the program's path; dir is its current folder.
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& dir);

// A program on a pseudo-terminal of 80x25: what it writes is read back and
// typed text is sent to it.
struct PtyProgram {
  int master = -1;
  int pid = -1;
  std::string out;

  bool start(const std::vector<std::string>& argv, const std::string& dir);
  // Reads until `text` comes at or after offset `from` of out.
  bool read_until(const std::string& text, size_t from = 0, int timeout_ms = 10000);
  void type(const std::string& text);
  int wait(int timeout_seconds = 10);  // exit status, as wait_exit
  ~PtyProgram();
};
