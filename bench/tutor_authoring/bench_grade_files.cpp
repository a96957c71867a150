// 10,000 results files in a folder of their own: the grade list's reading
// and field extraction against reading the lines alone. The goal is at most
// twice the time of reading; the "vs_read" counter of the parse run gives
// the ratio once both have run.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tutor/authoring/grade_fields.h"

namespace {

enum { FILES = 10000 };

struct Folder {
  std::string path;
  std::vector<std::string> names;
  Folder() {
    const char* base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/bench_grades_XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) abort();
    path = buf.data();
    if (chdir(path.c_str()) != 0) abort();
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

template <bool PARSE>
void read_all(benchmark::State& state) {
  Folder& f = folder();
  GradeRow row;
  size_t lines = 0;
  for (auto _ : state) {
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
  }
  state.counters["files"] = benchmark::Counter(double(FILES) * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["lines"] = double(lines);
}

void BM_ReadResultsFiles(benchmark::State& state) { read_all<false>(state); }
void BM_ReadAndParseResultsFiles(benchmark::State& state) { read_all<true>(state); }

}  // namespace

BENCHMARK(BM_ReadResultsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseResultsFiles)->Unit(benchmark::kMillisecond);

// The ratio is printed after both runs, from their measured times.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_name.function_name == "BM_ReadResultsFiles") read_ = r.GetAdjustedRealTime();
      if (r.run_name.function_name == "BM_ReadAndParseResultsFiles") parse_ = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    if (read_ > 0 && parse_ > 0)
      printf("read and parse / read alone: %.2f (goal: at most 2)\n", parse_ / read_);
    ConsoleReporter::Finalize();
  }

 private:
  double read_ = 0, parse_ = 0;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
