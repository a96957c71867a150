// Made-up training runs for the lesson report's tests, benchmark and README
// picture: students of random strength taken through a lesson file by the
// runner's own rules (branches V, T, N, L, P, self-assessment), each answer
// picked from a pool of typed answers by how strong a student typically
// gives it, and written as the results files tutor writes. The same seed
// gives the same files.
#pragma once
#include <string>
#include <vector>

struct PoolAnswer {
  int question;
  double level;      // 0 (what the weakest type) to 1 (the strongest)
  std::string text;  // CP866
};

// Lines "question<TAB>level<TAB>answer" of UTF-8 text; "#" starts a comment.
std::vector<PoolAnswer> report_runs_pool(const std::string& utf8);

struct RunsOptions {
  std::string topic;          // the lesson name written into every file (CP866)
  int runs = 25;
  unsigned seed = 1;
  int broken_off_percent = 0; // runs that end without totals
  int first_number = 0;       // files are OT<number, six digits>.stu
  int unique_percent = 0;     // answers typed with a slip of their own (no other run types it)
  int self_credit_percent = 50;  // self-assessments credited (the clock's seconds at 30 or less)
};

// Writes the results files into the current folder; false when a file
// cannot be written. A question without pool answers gets the empty answer.
bool report_runs_write(const std::string& lesson_bytes, const std::vector<PoolAnswer>& pool, const RunsOptions& o);

// A simulated class whose truth is known: each student's ability drawn from
// the standard normal distribution, each question known with the
// probability 1 / (1 + exp(-a (ability - b))) of a two-parameter response
// model; a student who knows it types one of `right`, one who does not one
// of `wrong` (each with equal chance), and today's keys decide what the
// runner does with it, as in a real lesson. A text in `right` that the keys
// refuse, or one in `wrong` that they accept, is a planted key fault.
struct TruthQuestion {
  int question;
  double a, b;
  std::vector<std::string> right, wrong;  // CP866
};
// Writes the results files as report_runs_write does; *abilities gets each
// run's ability in the order of the files.
bool report_class_write(const std::string& lesson_bytes, const std::vector<TruthQuestion>& truth, const RunsOptions& o,
                        std::vector<double>* abilities);

// A lesson of `questions` questions leading one to the next, question q
// with keys "ответ<q>" (right for the pool's strong answers), and its pool.
std::string report_runs_lesson(int questions, std::vector<PoolAnswer>* pool);
