// make_report_runs LESSON.alb POOL.txt RUNS SEED [BROKEN-PERCENT]: writes
// made-up results files of the lesson into the current folder (see
// report_runs.h), for the README picture of the lesson report.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/tutor_course/report_runs.h"
#include "tutor-course/course_check.h"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fputs("Usage: make_report_runs LESSON.alb POOL.txt RUNS SEED [BROKEN-PERCENT]\n", stderr);
    return 2;
  }
  std::string lesson, pool;
  if (read_whole_file(argv[1], &lesson) != 0 || read_whole_file(argv[2], &pool) != 0) {
    std::fprintf(stderr, "make_report_runs: %s or %s cannot be read\n", argv[1], argv[2]);
    return 1;
  }
  RunsOptions o;
  std::string name = argv[1];
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  o.topic = name.substr(0, name.rfind('.'));
  o.runs = std::atoi(argv[3]);
  o.seed = unsigned(std::atoi(argv[4]));
  o.broken_off_percent = argc > 5 ? std::atoi(argv[5]) : 0;
  if (!report_runs_write(lesson, report_runs_pool(pool), o)) {
    std::fputs("make_report_runs: the results files cannot be written\n", stderr);
    return 1;
  }
  return 0;
}
