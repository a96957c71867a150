// Lesson benchmarks. They report; nothing here passes or fails.
//
// A generated lesson of 400 questions, about 1 MB, in a temporary folder:
//   BM_LessonRead              reading the file (the yardstick)
//   BM_LessonOpenFirstQuestion reading it, building the index and cutting
//                              the first question's text, model answer and
//                              keys; the counter x_read is its time over
//                              the time of the read alone (goal: at most 5)
// BM_CheckAnswer20Terms: a 20-term key with groups and negations against a
// 79-character answer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"

namespace {

// BLOCK_BYTES is a target, not an exact size: the fill loops add whole lines, so each half may run
// past its limit by part of a line.
enum { QUESTIONS = 400, BLOCK_BYTES = 2600 };

std::string generated_lesson() {
  std::string text_line = cp866("Текст вопроса о двухзвенном коммутационном поле и поиске пути по МСЗ.").str() + "\r\n";
  std::string out = cp866("Сгенерированное занятие для измерений.").str() + "\r\n";
  for (int q = 1; q <= QUESTIONS; ++q) {
    size_t start = out.size();
    // The links form a ring, so each one names a question that exists: 1 leads to 2, and 400 leads
    // to 400 % 400 + 1 = 1.
    out += "[" + std::to_string(q) + "] " + std::to_string(q % QUESTIONS + 1) + "V 2N 1P\r\n";
    while (out.size() - start < BLOCK_BYTES / 2) out += text_line;
    out += "$\r\n";
    while (out.size() - start < BLOCK_BYTES - 100) out += text_line;
    out += "#\r\n";
    out += cp866("\"поле\" И (\"путь\" V \"пути\") И -\"аналог\"").str() + "\r\n";
  }
  return out;
}

// Changes the current folder of the whole process, which is why the benchmarks can open BIG.alb by
// its bare name.
struct LessonFolder {
  std::string dir;
  std::string old_cwd;
  LessonFolder() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/bench-lessons-XXXXXX";
    dir = mkdtemp(tmpl);
    char cwd[4096];
    old_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
    if (chdir(dir.c_str()) != 0) abort();
    if (dos_replace("BIG.alb", generated_lesson()) != 0) abort();
  }
  ~LessonFolder() {
    // rmdir removes only an empty folder, so the lesson goes first.
    dos_delete("BIG.alb");
    if (chdir(old_cwd.c_str()) != 0) return;
    rmdir(dir.c_str());
  }
};

// Built on the first call and removed at normal exit; a benchmark must call this before it loads
// the lesson.
LessonFolder& folder() {
  static LessonFolder f;
  return f;
}

// The count check keeps a partly indexed lesson from being timed as a success, and makes
// entries[0] valid.
bool reach_first_question(const LessonFile& lf) {
  LessonIndex index;
  int last;
  if (lesson_build_index(lf, &index, &last) != LESSON_INDEX_OK || index.count != QUESTIONS) return false;
  int i = lesson_find(index, index.entries[0].number);
  if (i < 0) return false;
  size_t pos = lesson_entry_pos(index.entries[i]);
  BranchParams p;
  TextRange text, answer, keys;
  size_t answer_start;
  // The order matters: lesson_question_text supplies the answer_start that lesson_model_answer
  // begins from.
  return lesson_read_header(lf, pos, &p) && lesson_question_text(lf, pos, &text, &answer_start) &&
         lesson_model_answer(lf, answer_start, &answer, &keys);
}

// Mean time of one load, with a fresh LessonFile each time as in the timed loops.
double seconds_per_read(int reads) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reads; ++i) {
    LessonFile lf;
    if (lesson_load(&lf, "BIG.alb") != 0) abort();
    benchmark::DoNotOptimize(lf.bytes.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reads;
}

void BM_LessonRead(benchmark::State& state) {
  folder();
  size_t bytes = 0;
  for (auto _ : state) {
    LessonFile lf;
    if (lesson_load(&lf, "BIG.alb") != 0) state.SkipWithError("read failed");
    bytes = lf.bytes.size();
    benchmark::DoNotOptimize(lf.bytes.data());
  }
  state.counters["file_bytes"] = double(bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LessonRead)->Unit(benchmark::kMicrosecond);

void BM_LessonOpenFirstQuestion(benchmark::State& state) {
  folder();
  double read = seconds_per_read(50);
  // Started after the yardstick reads, so they don't count towards x_read.
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    LessonFile lf;
    if (lesson_load(&lf, "BIG.alb") != 0 || !reach_first_question(lf)) state.SkipWithError("lesson not read");
    benchmark::DoNotOptimize(lf.bytes.data());
  }
  double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                double(state.iterations());
  state.counters["x_read"] = each / read;
}
BENCHMARK(BM_LessonOpenFirstQuestion)->Unit(benchmark::kMicrosecond);

void BM_CheckAnswer20Terms(benchmark::State& state) {
  // Ten terms in two groups, ten more joined outside them: 20 terms.
  const char* terms[] = {"цифр", "поле", "звено", "ПЛ", "путь", "маска", "МСЗ", "выход", "вход", "ДКПН",
                         "ТКПН", "АК", "скан", "СОС", "СИ", "БПЗ", "БЗО", "аналог", "сеть", "коммут"};
  std::string keys = "(";
  for (int i = 0; i < 5; ++i) keys += std::string(i ? " V " : "") + "\"" + terms[i] + "\"";
  keys += ") И -(";
  for (int i = 5; i < 10; ++i) keys += std::string(i > 5 ? " И " : "") + "\"" + terms[i] + "\"";
  keys += ")";
  // Even i joins with И and odd i with V, from И "ТКПН" to V "коммут".
  for (int i = 10; i < 20; ++i) keys += std::string(i % 2 ? " V " : " И ") + "\"" + terms[i] + "\"";
  std::string cp_keys = utf8_to_cp866(keys);
  std::string answer = utf8_to_cp866("цифровое двухзвенное поле: путь через ПЛ к выходу с ТКПН, коммутация");
  // Padded after conversion, when one byte is one character: 68 characters gain 11 spaces.
  answer.resize(79, ' ');
  int right = 0;
  for (auto _ : state) {
    KeysResult r = keys_evaluate(cp_keys, answer);
    right += r.verdict == KEYS_RIGHT;
    benchmark::DoNotOptimize(r);
  }
  // A yes-or-no flag, since the raw count would grow with the iterations.
  state.counters["right"] = right > 0 ? 1 : 0;
}
BENCHMARK(BM_CheckAnswer20Terms);

}  // namespace

BENCHMARK_MAIN();
