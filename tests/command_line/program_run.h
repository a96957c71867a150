// Running the real programs as a script or a person at a shell would: in a
// new session without a controlling terminal (or on a pseudo-terminal of
// the test's own), with no display, standard output and error kept apart.
#pragma once
#include <string>
#include <vector>

#include "tests/support/pty_program.h"  // PtyProgram, started with program_env("xterm-256color")

struct ProgramRun {
  int status = -1;  // exit status, -signal, or -1 when it did not end in time
  std::string out, err;
};

// argv[0] is the program's path; dir is its current folder; env is applied
// after program_env("") ("NAME=value" or "NAME" to unset).
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env = {});

// The environment the programs run in ("NAME=value" or "NAME" to unset, as
// apply_env): no display, a UTF-8 locale, TERM=term or no TERM for "".
std::vector<std::string> program_env(const std::string& term);
