// tutor-course's three heavy commands, each timed next to a plain reading
// of the same files in the same iteration; the "vs_read" counter is their
// ratio. Goals: grades --csv at most 2x, answers at most 4x; check's figure
// shows what its plain byte-by-byte line check costs (no goal). The fixtures are made in a temporary folder at start.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_proc.h"
#include "bench/tutor_course/bench_read.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_results.h"

namespace {

enum { QUESTIONS = 400, RESULTS_FILES = 10000, ANSWERS_PER_FILE = 12 };

const char LESSON[] = "BIG.alb";

// 400 questions of about 2.6 KB: twenty lines of text, ten of model answer
// and a keys text of ten terms, every question leading to the next.
std::string big_lesson() {
  std::string line = utf8_to_cp866("Коммутационное поле из двух звеньев, промежуточные линии и выходы звена B.");
  std::string keys = utf8_to_cp866(
      "(\"звен\" V \"ПЛ\" V \"линии\") И -\"аналог\" И (\"поле\" V \"поля\") И \"выход\" V \"B1\" V \"A2\" &");
  std::string s;
  for (int q = 1; q <= QUESTIONS; ++q) {
    s += "[" + std::to_string(q) + "] " + std::to_string(q < QUESTIONS ? q + 1 : 0) + "V 2P\r\n";
    for (int i = 0; i < 20; ++i) s += line + "\r\n";
    s += line + " $\r\n";
    for (int i = 0; i < 9; ++i) s += line + "\r\n";
    s += line + " #\r\n" + keys + "\r\n";
  }
  return s;
}

std::string results_file(int i) {
  static const char* const ANSWERS[] = {"двухзвенное поле", "поле из звеньев", "ПЛ", "не знаю", "выход B1",
                                        "аналоговое поле",  "линии",           "",   "12", "поля и линии"};
  std::string s = "Фамилия: Студент" + std::to_string(i % 97) + "\r\nТема занятия: BIG\r\n  \r\n";
  for (int a = 0; a < ANSWERS_PER_FILE; ++a)
    s += "Вопрос N " + std::to_string(a + 1) + "   время: 10:1" + std::to_string(a % 10) + ":00\r\n" +
         ANSWERS[(i + a) % 10] + "\r\n__________________________________________________________\r\n";
  s += "  \r\nВаша ориентировочная оценка: хорошо\r\nправильных ответов:  9 \r\n"
       "из них по самооценке:  1 \r\nневерных ответов:  3 \r\nзатраченное время:  14 минут\r\n";
  return utf8_to_cp866(s);
}

struct Folder {
  std::string path;
  std::vector<std::string> files;
  Folder() {
    path = bench_enter_temp_dir("bench_course_");
    write(LESSON, big_lesson());
    for (int i = 0; i < RESULTS_FILES; ++i) {
      char name[32];
      snprintf(name, sizeof name, "OT%06d.stu", i);
      write(name, results_file(i));
      files.push_back(name);
    }
  }
  void write(const char* name, const std::string& bytes) {
    FILE* f = fopen(name, "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
  }
  ~Folder() {
    unlink(LESSON);
    for (const std::string& n : files) unlink(n.c_str());
    if (chdir("/") == 0) rmdir(path.c_str());
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

// Plain reading: the lesson's bytes; every results file line by line.
size_t read_lesson() {
  std::string bytes;
  if (read_whole_file(LESSON, &bytes) != 0) abort();
  return bytes.size();
}

size_t read_results() { return bench_read_lines(folder().files); }

// The work against the reading, with the fixture made first.
template <class Read, class Work>
void against_read(benchmark::State& state, Read read, Work work) {
  folder();
  bench_against_read(state, read, work);
}

void BM_ReadLesson(benchmark::State& state) {
  folder();
  for (auto _ : state) benchmark::DoNotOptimize(read_lesson());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(read_lesson()));
}

// check of the 1 MB lesson, beside the reading (no goal: the line check is a
// plain loop a reader can follow).
void BM_CheckLesson(benchmark::State& state) {
  against_read(state, read_lesson, [] {
    std::string bytes;
    if (read_whole_file(LESSON, &bytes) != 0) abort();
    Findings f;
    check_lesson(LESSON, std::move(bytes), &f);
    if (!f.list.empty()) abort();  // the fixture is sound: nothing to print
  });
}

void BM_ReadResultsFiles(benchmark::State& state) {
  folder();
  for (auto _ : state) benchmark::DoNotOptimize(read_results());
}

// grades --csv over 10,000 results files (goal: at most 2x the reading).
void BM_GradesCsv(benchmark::State& state) {
  against_read(state, read_results, [] {
    std::vector<ReadFailure> failures;
    std::string csv = grades_csv(read_grade_entries(&failures));
    if (!failures.empty()) abort();
    benchmark::DoNotOptimize(csv.data());
  });
}

// answers over 10,000 results files of one lesson (goal: at most 4x).
void BM_Answers(benchmark::State& state) {
  against_read(state, read_results, [] {
    std::string bytes;
    if (read_whole_file(LESSON, &bytes) != 0) abort();
    std::vector<ReadFailure> failures;
    AnswerReport r = answers_report("BIG", bytes, {}, &failures);
    if (r.files != RESULTS_FILES) abort();
    std::string csv = answers_csv(r);
    benchmark::DoNotOptimize(csv.data());
  });
}

}  // namespace

BENCHMARK(BM_ReadLesson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckLesson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadResultsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradesCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Answers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
