// 10,000 results files in a folder of their own: the grade list's reading
// and field extraction against reading the lines alone. The goal is at most
// twice the time of reading; the "vs_read" counter of the parse run gives
// the ratio.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tutor/authoring/grade_fields.h"

namespace {

enum { FILES = 10000 };

struct Folder {
  std::string path;
  std::vector<std::string> names;
  Folder() {
    path = bench_enter_temp_dir("bench_grades_");
    std::string text = utf8_to_cp866(
        "Фамилия: Иванов\r\nТема занятия: les1\r\n  \r\n"
        "Вопрос N 1   время: 14:30:02\r\nответ студента на вопрос\r\n"
        "__________________________________________________________\r\n"
        "Вопрос N 2   время: 14:31:12\r\nещё один ответ\r\n"
        "__________________________________________________________\r\n"
        "  \r\nВаша ориентировочная оценка: удовлетворительно\r\nправильных ответов:  3 \r\n"
        "из них по самооценке:  1 \r\nневерных ответов:  2 \r\nзатраченное время:  5 минут\r\n");
    for (int i = 0; i < FILES; ++i) {
      char name[32];
      snprintf(name, sizeof name, "OT%06d.stu", i);
      FILE* f = fopen(name, "wb");
      if (!f) abort();
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
      names.push_back(name);
    }
  }
  ~Folder() {
    for (const std::string& n : names) unlink(n.c_str());
    if (chdir("/") == 0) rmdir(path.c_str());
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

// One pass over every file: the lines read, and parsed when PARSE is set.
template <bool PARSE>
size_t pass(const Folder& f) {
  static GradeRow row;
  size_t lines = 0;
  for (const std::string& n : f.names) {
    DosFile file;
    if (dos_open_read(&file, n) != 0) abort();
    grade_row_clear(&row);
    std::string line;
    while (dos_read_line(&file, &line)) {
      ++lines;
      if (PARSE) grade_row_take_line(&row, line);
    }
    dos_close(&file);
    benchmark::DoNotOptimize(row);
  }
  return lines;
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_ReadResultsFiles(benchmark::State& state) {
  Folder& f = folder();
  for (auto _ : state) benchmark::DoNotOptimize(pass<false>(f));
  state.counters["files"] = benchmark::Counter(double(FILES), benchmark::Counter::kIsIterationInvariantRate);
}

// Reading and parsing, with a plain reading pass timed next to it in every
// iteration: "vs_read" is their ratio (goal: at most 2).
void BM_ReadAndParseResultsFiles(benchmark::State& state) {
  Folder& f = folder();
  double read_s = 0, parse_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    double t0 = seconds_now();
    benchmark::DoNotOptimize(pass<false>(f));
    read_s += seconds_now() - t0;
    state.ResumeTiming();
    double t1 = seconds_now();
    benchmark::DoNotOptimize(pass<true>(f));
    parse_s += seconds_now() - t1;
  }
  state.counters["files"] = benchmark::Counter(double(FILES), benchmark::Counter::kIsIterationInvariantRate);
  if (read_s > 0) state.counters["vs_read"] = parse_s / read_s;
}

}  // namespace

BENCHMARK(BM_ReadResultsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseResultsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
