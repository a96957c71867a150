// The built tutor-course (TUTOR_COURSE_BINARY) as a teacher runs it: in a
// UTF-8 locale, in the folder `dir` (or the test's own when empty), ended
// after 30 seconds.
#pragma once
#include <string>
#include <vector>

#include "tests/support/child_run.h"

inline RunOutcome course_run(const std::vector<std::string>& args, const std::string& dir = "") {
  std::vector<std::string> argv{TUTOR_COURSE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_to_end(argv, {"LC_ALL=C.UTF-8"}, dir, 30);
}
