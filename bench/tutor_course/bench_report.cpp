// tutor-course report over 10,000 made-up results files of one lesson,
// timed next to a plain reading of the same files in the same iteration
// ("vs_read", goal at most 2x), and the size of the page of a 40-question
// lesson with 60 runs ("html_kB", goal under 300). The fixtures are made in
// temporary folders at start.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "bench/tutor_course/bench_read.h"
#include "platform/base/dosfile.h"
#include "tests/tutor_course/report_runs.h"
#include "tutor-course/course_check.h"
#include "tutor-course/report_csv.h"
#include "tutor-course/report_html.h"

namespace {

enum { RESULTS_FILES = 10000, LESSON_QUESTIONS = 12, SIZE_QUESTIONS = 40, SIZE_RUNS = 60 };

struct Folder {
  std::string path;
  std::vector<std::string> files;
  Folder(const char* prefix, int questions, int runs, int unique_percent) {
    path = bench_enter_temp_dir(prefix);
    std::vector<PoolAnswer> pool;
    std::string lesson = report_runs_lesson(questions, &pool);
    write("BIG.alb", lesson);
    RunsOptions o;
    o.topic = "BIG";
    o.runs = runs;
    o.seed = 3;
    o.broken_off_percent = 5;
    o.unique_percent = unique_percent;
    if (!report_runs_write(lesson, pool, o)) abort();
    files = dos_list("*.STU");
    if (chdir("/") != 0) abort();
  }
  void write(const char* name, const std::string& bytes) {
    FILE* f = fopen(name, "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
  }
  void enter() {
    if (chdir(path.c_str()) != 0) abort();
  }
  ~Folder() {
    enter();
    unlink("BIG.alb");
    for (const std::string& n : files) unlink(n.c_str());
    if (chdir("/") == 0) rmdir(path.c_str());
  }
};

Folder& big() {
  static Folder f("bench_report_", LESSON_QUESTIONS, RESULTS_FILES, 2);
  return f;
}

// Plain reading: every results file line by line.
size_t read_results() { return bench_read_lines(big().files); }

// The command's work: read the folder, judge, write the page and the CSV.
ReportPage report_page() {
  ReportLogs logs;
  std::vector<ReadFailure> failures;
  report_log_folder(&logs, &failures);
  if (!failures.empty() || logs.lessons.size() != 1) abort();
  std::string lesson;
  if (read_whole_file("BIG.alb", &lesson) != 0) abort();
  ReportPage page;
  page.folder = ".";
  page.files = int(logs.lessons[0].runs.size());
  page.lessons.push_back(report_lesson(logs.lessons[0], "BIG.alb", &lesson, 0));
  return page;
}

void BM_ReadResultsFiles(benchmark::State& state) {
  big().enter();
  for (auto _ : state) benchmark::DoNotOptimize(read_results());
}

void BM_Report(benchmark::State& state) {
  big().enter();
  size_t html_bytes = 0;
  bench_against_read(state, read_results, [&html_bytes] {
    ReportPage page = report_page();
    std::string html = report_html(page), csv = report_csv(page.lessons);
    html_bytes = html.size();
    benchmark::DoNotOptimize(csv.data());
  });
  state.counters["html_kB"] = double(html_bytes) / 1024;
}

// The page of a 40-question lesson with 60 runs (goal: under 300 kB), a
// third of the answers typed as no other run types them.
void BM_ReportSize(benchmark::State& state) {
  static Folder f("bench_report_size_", SIZE_QUESTIONS, SIZE_RUNS, 33);
  f.enter();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string html = report_html(report_page());
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["html_kB"] = double(bytes) / 1024;
}

}  // namespace

BENCHMARK(BM_ReadResultsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportSize)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
