// The made-up runs: a small copy of the runner's choice of the next
// question, driven by a seeded generator instead of a student.
#include "tests/tutor_course/report_runs.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/base/cp866.h"
#include "tests/support/text_lines.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_counters.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/results_lines.h"

namespace {

// Simulates students walking through a lesson and writes one results file per run. Both public
// writers fill a Typist, with either a pool or a list of truth questions, and hand it to
// write_runs. That indexes the lesson once, then for each run draws a strength, asks the Typist
// for answers, judges them by the lesson's keys and follows the branches. A single Random serves
// all the runs in turn, so adding, dropping or reordering a draw changes whatever is generated
// after it for the same seed.
enum { ANSWERS_MAX = 200, START_SECONDS = 9 * 3600 };

struct Random {
  unsigned long long s;
  double next() {  // 0 <= x < 1
    // Unsigned overflow is the modulus here: the state steps modulo 2^64. The low bits of such a
    // generator repeat quickly, so the result is built from the top 53, which a double holds
    // exactly; dividing by 2^53 keeps it below 1.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(s >> 11) / 9007199254740992.0;
  }
};

std::string number_form(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, " %g ", v);
  return buf;
}

std::string clock_text(int seconds) {
  char buf[16];
  seconds %= 86400;
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

// The answer a student of strength `a` types: pool answers weighted by how
// near their level is to the student's strength of the moment.
const std::string& pick(const std::vector<const PoolAnswer*>& answers, double a, Random* rnd) {
  // The function returns a reference, so the empty answer needs static storage; the other returns
  // refer to texts inside the caller's pool.
  static const std::string empty;
  if (answers.empty()) return empty;
  double now = a + (rnd->next() - 0.5) * 0.5;
  std::vector<double> w;
  double sum = 0;
  for (const PoolAnswer* p : answers) {
    double d = p->level - now;
    // A bell curve around the strength of the moment: a level 0.18 away weighs about 0.61, one
    // 0.36 away about 0.14. The tiny addend keeps the sum above zero, so that even a far-off
    // answer can be drawn.
    w.push_back(std::exp(-d * d / (2 * 0.18 * 0.18)) + 1e-6);
    sum += w.back();
  }
  double x = rnd->next() * sum;
  for (size_t i = 0; i < w.size(); ++i) {
    if (x < w[i]) return answers[i]->text;
    x -= w[i];
  }
  // Reached only if rounding in the subtractions leaves x at or above the last weight.
  return answers.back()->text;
}

}  // namespace

std::vector<PoolAnswer> report_runs_pool(const std::string& utf8) {
  std::vector<PoolAnswer> pool;
  for (const std::string& line : text_lines(utf8)) {
    if (line.empty() || line[0] == '#') continue;
    // A line with fewer than two tabs is skipped. The text is all that follows the second tab, so
    // it may be empty or contain tabs itself.
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    pool.push_back(PoolAnswer{std::atoi(line.c_str()), std::atof(line.substr(t1 + 1).c_str()),
                              utf8_to_cp866(line.substr(t2 + 1))});
  }
  return pool;
}

namespace {

// How a made-up student answers: the strength of the student, then each
// answer typed to a question.
struct Typist {
  const std::vector<PoolAnswer>* pool = nullptr;       // pool mode
  const std::vector<TruthQuestion>* truth = nullptr;   // response-model mode
  // May be null; filled only in response-model mode, one entry per run.
  std::vector<double>* abilities = nullptr;

  double strength(Random* rnd) const {
    // Pool mode draws evenly from 0 to 1, the scale of PoolAnswer::level.
    if (!truth) return rnd->next();
    // Box-Muller: a standard normal ability.
    double u = 1 - rnd->next(), v = rnd->next();
    double a = std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
    if (abilities) abilities->push_back(a);
    return a;
  }
  std::string answer(int q, double a, Random* rnd) const {
    if (!truth) {
      std::vector<const PoolAnswer*> mine;
      for (const PoolAnswer& p : *pool)
        if (p.question == q) mine.push_back(&p);
      return pick(mine, a, rnd);
    }
    for (const TruthQuestion& t : *truth) {
      if (t.question != q) continue;
      // Drawn afresh on each call, so a repeated question may be known the second time. With a =
      // 2, b = -0.3 and ability 0.2 the chance is 1 / (1 + exp(-1)), about 0.73; a negative a
      // makes stronger students less likely to know.
      bool knows = rnd->next() < 1 / (1 + std::exp(-t.a * (a - t.b)));
      const std::vector<std::string>& texts = knows ? t.right : t.wrong;
      if (texts.empty()) return std::string();
      return texts[size_t(rnd->next() * double(texts.size())) % texts.size()];
    }
    return std::string();
  }
};

// Returns false if the lesson cannot be indexed or has no questions, and at the first file that
// fails; files already written stay in the folder.
bool write_runs(const std::string& lesson_bytes, const Typist& typist, const RunsOptions& o) {
  LessonFile lf{lesson_bytes};
  LessonIndex index;
  int last;
  if (lesson_build_index(lf, &index, &last) != LESSON_INDEX_OK || index.count == 0) return false;
  Random rnd{o.seed * 2654435761ULL + 17};
  for (int run = 0; run < o.runs; ++run) {
    double a = typist.strength(&rnd);
    bool broken = rnd.next() * 100 < o.broken_off_percent;
    std::string out = std::string(RESULTS_SURNAME) + utf8_to_cp866("Студент ") + std::to_string(run + 1) + "\r\n" +
                      std::string(RESULTS_TOPIC) + o.topic + "\r\n  \r\n";
    // A fresh copy for each run, because taking an N branch marks its target in the index.
    LessonIndex visits = index;
    LessonCounters c;
    int seconds = START_SECONDS + int(rnd.next() * 3600 * 8);
    int start = seconds, answers = 0;
    int q = index.entries[0].number % LESSON_VISITED;
    bool verdict_right = false, closed = false;
    // The answer limit ends lessons whose branches form a loop. It is checked between questions
    // only, so repetitions may carry a run slightly past it.
    while (q != 0 && answers < ANSWERS_MAX && !closed) {
      int i = lesson_find(visits, q);
      if (i < 0) break;
      size_t bracket = lesson_entry_pos(visits.entries[i]);
      BranchParams bp;
      TextRange text, model, keys;
      size_t answer_start;
      if (!lesson_read_header(lf, bracket, &bp) || !lesson_question_text(lf, bracket, &text, &answer_start) ||
          !lesson_model_answer(lf, answer_start, &model, &keys))
        break;
      bool self_allowed;
      std::string_view k = lesson_cut_keys(lesson_piece(lf, keys), &self_allowed);
      int repeats = bp.value[PARAM_P];
      int next = bp.value[PARAM_V];
      for (;;) {
        // Tested before each answer, so a broken-off run may hold no answers at all. One that gets
        // to the end of the lesson still goes without totals.
        if (broken && rnd.next() < 0.15) {  // the terminal closed here
          closed = true;
          break;
        }
        std::string answer = typist.answer(q, a, &rnd);
        // The suffix is added before the keys are evaluated, so they judge the altered text.
        if (rnd.next() * 100 < o.unique_percent) answer += " (" + std::to_string(run + 1) + ")";
        seconds += 30 + int(rnd.next() * 90);
        out += std::string(RESULTS_QUESTION) + number_form(q) + std::string(RESULTS_TIME) + clock_text(seconds) +
               "\r\n" + answer + "\r\n" + std::string(RESULTS_RULE) + "\r\n";
        ++answers;
        KeysResult r = keys_evaluate(k, answer);
        // Keys that end in a message judge nothing: on along V, as the runner goes.
        if (r.verdict == KEYS_FAULT) break;
        verdict_right = r.verdict == KEYS_RIGHT;
        if (verdict_right) {
          lesson_score_right(&c);
          // The score is updated first, so the test for the harder question already counts this
          // answer.
          if (bp.value[PARAM_T] != 0 && lesson_goes_harder(c)) next = bp.value[PARAM_T];
          break;
        }
        int n = bp.value[PARAM_N];
        int target = n ? lesson_find(visits, n) : -1;
        // An N branch is taken once per target in a run. When the target is already marked, the
        // wrong answer falls through to repetitions and then to scoring; a taken branch scores
        // nothing.
        if (target >= 0 && visits.entries[target].number < LESSON_VISITED) {
          visits.entries[target].number += LESSON_VISITED;
          next = n;
          break;
        }
        if (n != 0 && target < 0) {
          next = n;  // a branch to a missing question: the runner stops there
          break;
        }
        // With 1P a question can be answered twice; only the last wrong answer gets as far as the
        // scoring below.
        if (repeats > 0) {
          --repeats;
          continue;
        }
        if (!self_allowed) lesson_score_wrong(&c);
        else if (rnd.next() * 100 < o.self_credit_percent) lesson_score_self_assessed(&c);
        if (bp.value[PARAM_L] != 0 && lesson_goes_easier(c)) next = bp.value[PARAM_L];
        break;
      }
      q = next;
    }
    if (!broken) {
      // Counts changes of the clock's minute, not full minutes: from 9:00:50 to 9:01:20 is 1.
      int minutes = seconds / 60 - start / 60;
      out += "  \r\n" + std::string(RESULTS_GRADE) + grade_word(lesson_grade(c)) + "\r\n" +
             std::string(RESULTS_RIGHT) + number_form(c.right) + "\r\n" + std::string(RESULTS_SELF) +
             number_form(c.self_assessed) + "\r\n" + std::string(RESULTS_WRONG) + number_form(lesson_wrong_answers(c)) +
             "\r\n" + std::string(RESULTS_MINUTES) + number_form(minutes) + minutes_word(minutes) + "\r\n";
    }
    char name[32];
    snprintf(name, sizeof name, "OT%06d.stu", o.first_number + run);
    FILE* f = fopen(name, "wb");
    if (!f) return false;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may be lost there.
    if (fclose(f) != 0 || !ok) return false;
  }
  return true;
}

}  // namespace

bool report_runs_write(const std::string& lesson_bytes, const std::vector<PoolAnswer>& pool, const RunsOptions& o) {
  Typist t;
  t.pool = &pool;
  return write_runs(lesson_bytes, t, o);
}

bool report_class_write(const std::string& lesson_bytes, const std::vector<TruthQuestion>& truth, const RunsOptions& o,
                        std::vector<double>* abilities) {
  Typist t;
  t.truth = &truth;
  t.abilities = abilities;
  // Must not be null here, unlike the Typist's own pointer. Clearing keeps entry i matched to run
  // i when the vector is reused.
  abilities->clear();
  return write_runs(lesson_bytes, t, o);
}

std::string report_runs_lesson(int questions, std::vector<PoolAnswer>* pool) {
  std::string s = utf8_to_cp866("Занятие для отчёта: вопросы по порядку.\r\n");
  pool->clear();
  for (int q = 1; q <= questions; ++q) {
    std::string word = utf8_to_cp866("ответ") + std::to_string(q);
    // The last question gets "0V", which ends the run; every fifth may be repeated once. Question
    // 5 of 10 opens with "[5] 6V 1P".
    s += "[" + std::to_string(q) + "] " + std::to_string(q < questions ? q + 1 : 0) + "V" + (q % 5 == 0 ? " 1P" : "") +
         "\r\n" + utf8_to_cp866("Текст вопроса ") + std::to_string(q) + " $\r\n" +
         utf8_to_cp866("Образцовый ответ #\r\n") + "\"" + word + "\"\r\n";
    // Answers of every strength; the right ones are typed by the stronger
    // students, harder questions asking more strength.
    double need = 0.2 + 0.6 * (q % 7) / 6.0;
    // The level needed cycles with q % 7: 0.2 for question 7, 0.8 for question 6. Some levels fall
    // outside 0 to 1, which does no harm, as pick uses only distances.
    pool->push_back(PoolAnswer{q, need + 0.2, word});
    pool->push_back(PoolAnswer{q, need + 0.1, word + utf8_to_cp866(" и ещё")});
    pool->push_back(PoolAnswer{q, need - 0.2, utf8_to_cp866("не знаю")});
    pool->push_back(PoolAnswer{q, need - 0.4, ""});
    pool->push_back(PoolAnswer{q, need - 0.05, utf8_to_cp866("почти ") + std::to_string(q)});
    pool->push_back(PoolAnswer{q, need + 0.3, utf8_to_cp866("Ответ") + std::to_string(q)});
  }
  return s;
}
