// The figures of how the questions of a lesson worked, from a table of runs
// by questions (each cell right, wrong or not asked):
//
//   score of a run       how many of its questions were judged right
//   facility             share of the runs asked a question that got it right,
//                        with the Wilson score interval (95 %)
//   discrimination       item-rest correlation: the question's right/wrong
//                        against the run's score without that question
//                        (Pearson), with the Fisher z interval (95 %)
//   internal consistency Cronbach's alpha over the questions every run was
//                        asked and not every run answered alike (a constant
//                        question adds nothing to the spread and would only
//                        bend k / (k - 1)), with the Feldt interval (95 %),
//                        and the standard error of measurement
//                        sd * sqrt(1 - alpha) in the unit of their sum
//
// Everything here is pure arithmetic; the report decides what to show.
#pragma once
#include <cstddef>
#include <vector>

enum {
  ITEM_NOT_ASKED = -1,  // a cell of a question the run was not asked
  STATS_MIN_RUNS = 20,  // fewer runs (or runs asked a question): too few data
  STATS_MIN_COMMON = 3, // fewer questions every run was asked: no alpha
};

// The normal quantile of 97.5 %, for the 95 % intervals.
constexpr double STATS_Z95 = 1.959963984540054;

struct Interval {
  bool has = false;
  double low = 0, high = 0;
};

struct Summary {
  int n = 0;
  double mean = 0, median = 0, min = 0, max = 0;
  bool has_sd = false;  // at least two values
  double sd = 0;        // sample standard deviation (n - 1)
};

Summary stats_summary(const std::vector<double>& x);

// Wilson score interval of `right` out of `n` (none for n = 0).
Interval stats_wilson(int right, int n);

// Pearson correlation of two equally long series; false when either has no
// spread (every value the same) or there are fewer than two values.
bool stats_pearson(const std::vector<double>& x, const std::vector<double>& y, double* r);

// Fisher z interval of a correlation r over n pairs (none for n <= 3).
Interval stats_fisher(double r, int n);

// Quantile p of the F distribution with d1 and d2 degrees of freedom.
double stats_f_quantile(double p, double d1, double d2);
// Its distribution function, through the regularised incomplete beta.
double stats_f_cdf(double x, double d1, double d2);

struct ItemMatrix {
  int runs = 0, questions = 0;
  std::vector<signed char> cell;  // runs x questions: 1 right, 0 wrong, ITEM_NOT_ASKED
  int at(int run, int q) const { return cell[size_t(run) * size_t(questions) + size_t(q)]; }
};

struct ItemFigures {
  int n = 0, right = 0;     // runs asked the question, of them right
  double facility = 0;      // right / n
  Interval facility_ci;     // Wilson
  bool has_r = false;       // false: no spread in the answers or the rest scores
  double r = 0;             // item-rest correlation
  Interval r_ci;            // Fisher z
};

struct ScaleFigures {
  Summary score;            // scores of the runs
  int common = 0;           // questions every run was asked (constant ones included)
  std::vector<int> constant_common;  // of them, the columns every run answered alike: not in alpha
  int alpha_items = 0;      // common - constant: the questions alpha is over
  Summary alpha_total;      // the runs' sums over those questions
  bool has_alpha = false;   // at least 2 runs, 2 such questions and spread in their sum
  double alpha = 0;
  Interval alpha_ci;        // Feldt
  bool has_sem = false;     // alpha at most 1 and at least 0
  double sem = 0;           // in right answers of that sum
  bool enough = false;      // runs >= STATS_MIN_RUNS and common >= STATS_MIN_COMMON
};

// Scores of the runs (right answers among the questions asked).
std::vector<double> item_scores(const ItemMatrix& m);

// The figures of every question and of the whole lesson.
void item_figures(const ItemMatrix& m, std::vector<ItemFigures>* items, ScaleFigures* scale);
