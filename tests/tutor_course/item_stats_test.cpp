// The item figures against figures computed apart from this code: every
// expected number below is printed by item_stats_reference.py (Python's
// statistics module, Simpson integration of the F distribution), which holds
// the same tables of runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tutor-course/item_stats.h"

namespace {

// Hands small tables of right and wrong marks to item_figures and compares the per-question and
// whole-lesson figures with fixed numbers. matrix turns the rows into the input, expect_items
// walks the per-question results and leaves figures that may be absent to expect_near_or_none, and
// each test checks the scale figures itself. The last two tests call the F distribution and the
// Wilson interval directly, without a matrix.
constexpr double EPS = 1e-5;  // the reference prints six decimals
constexpr double NONE = NAN;  // no such figure

// Cells go in run after run. The width is taken from the first row, so every row must have that
// length. "11-1" becomes 1, 1, ITEM_NOT_ASKED, 1.
ItemMatrix matrix(const std::vector<std::string>& rows) {
  ItemMatrix m;
  m.runs = int(rows.size());
  m.questions = rows.empty() ? 0 : int(rows[0].size());
  for (const std::string& r : rows)
    for (char c : r) m.cell.push_back(c == '-' ? static_cast<signed char>(ITEM_NOT_ASKED) : static_cast<signed char>(c - '0'));
  return m;
}

// 25 runs x 7 questions: question 6 right in every run, question 7 right
// mostly in the weak runs.
const std::vector<std::string> MAIN = {
    "1111110", "1101110", "1111010", "1110110", "1111010", "1111110", "1111010", "1100010", "1011110",
    "1111011", "1101010", "1110011", "1101010", "1100011", "1000011", "1111011", "0000011", "1000011",
    "1100011", "0000011", "1000011", "0000011", "0000011", "0000011", "1000010",
};
// Runs through branches: questions 1 and 4 asked in every run, 2 in three, 3 in one.
const std::vector<std::string> BRANCHES = {"11-1", "10-0", "0-11", "1--0", "01-1", "0--0"};

// Filled by position, so the field order is bound to the tables below. r sets a question against
// the score without that question: in BRANCHES question 1 has marks 1, 1, 0, 1, 0, 0 against rests
// 2, 0, 2, 0, 2, 0, which gives -1/3.
struct ItemRow {
  int n, right;
  double facility, wilson_low, wilson_high, r, fisher_low, fisher_high;
};

void expect_near_or_none(bool has, double got, double want, const char* what, int q) {
  // NaN equals nothing, itself included, so a plain comparison with NONE would not find it.
  if (std::isnan(want)) {
    EXPECT_FALSE(has) << what << " of question " << q + 1;
  } else {
    EXPECT_TRUE(has) << what << " of question " << q + 1;
    if (has) {
      EXPECT_NEAR(got, want, EPS) << what << " of question " << q + 1;
    }
  }
}

void expect_items(const std::vector<ItemFigures>& got, const std::vector<ItemRow>& want) {
  // ASSERT leaves only this helper, not the calling test; without it got[q] could run past the
  // end.
  ASSERT_EQ(got.size(), want.size());
  for (size_t q = 0; q < want.size(); ++q) {
    const ItemFigures& g = got[q];
    const ItemRow& w = want[q];
    EXPECT_EQ(g.n, w.n) << "question " << q + 1;
    EXPECT_EQ(g.right, w.right) << "question " << q + 1;
    EXPECT_NEAR(g.facility, w.facility, EPS) << "question " << q + 1;
    ASSERT_TRUE(g.facility_ci.has);
    EXPECT_NEAR(g.facility_ci.low, w.wilson_low, EPS) << "question " << q + 1;
    EXPECT_NEAR(g.facility_ci.high, w.wilson_high, EPS) << "question " << q + 1;
    expect_near_or_none(g.has_r, g.r, w.r, "correlation", int(q));
    expect_near_or_none(g.r_ci.has, g.r_ci.low, w.fisher_low, "Fisher low", int(q));
    expect_near_or_none(g.r_ci.has, g.r_ci.high, w.fisher_high, "Fisher high", int(q));
  }
}

TEST(ItemStats, TwentyFiveRunsBySevenQuestions) {
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  item_figures(matrix(MAIN), &items, &scale);
  expect_items(items, {
      {25, 20, 0.800000, 0.608690, 0.911394, 0.487688, 0.114650, 0.740185},
      {25, 15, 0.600000, 0.407395, 0.765967, 0.568750, 0.223947, 0.787015},
      {25, 10, 0.400000, 0.234033, 0.592605, 0.646230, 0.337203, 0.829541},
      {25, 11, 0.440000, 0.266656, 0.629327, 0.533396, 0.175189, 0.766895},
      {25, 5, 0.200000, 0.088606, 0.391310, 0.251230, -0.159760, 0.587992},
      {25, 25, 1.000000, 0.866808, 1.000000, NONE, NONE, NONE},  // no spread: no correlation
      {25, 13, 0.520000, 0.334985, 0.699687, -0.646567, -0.829722, -0.337715},  // negative
  });
  EXPECT_EQ(scale.score.n, 25);
  EXPECT_NEAR(scale.score.mean, 3.96, EPS);
  EXPECT_NEAR(scale.score.median, 4.0, EPS);
  EXPECT_TRUE(scale.score.has_sd);
  EXPECT_NEAR(scale.score.sd, 1.457166, EPS);
  EXPECT_EQ(scale.score.min, 2);
  EXPECT_EQ(scale.score.max, 6);
  EXPECT_EQ(scale.common, 7);
  EXPECT_TRUE(scale.enough);
  // Question 6, right in every run, is left out of alpha.
  EXPECT_EQ(scale.constant_common, std::vector<int>{5});
  EXPECT_EQ(scale.alpha_items, 6);
  ASSERT_TRUE(scale.has_alpha);
  EXPECT_NEAR(scale.alpha, 0.437049, EPS);
  ASSERT_TRUE(scale.alpha_ci.has);
  EXPECT_NEAR(scale.alpha_ci.low, 0.009360, EPS);
  EXPECT_NEAR(scale.alpha_ci.high, 0.719917, EPS);
  ASSERT_TRUE(scale.has_sem);
  EXPECT_NEAR(scale.sem, 1.093313, EPS);
}

TEST(ItemStats, RunsThroughBranchesAndAQuestionAskedOnce) {
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  item_figures(matrix(BRANCHES), &items, &scale);
  expect_items(items, {
      {6, 3, 0.5, 0.187616, 0.812384, -0.333333, -0.901123, 0.655574},
      {3, 2, 0.666667, 0.207660, 0.938508, 0.5, NONE, NONE},  // three pairs: no Fisher interval
      {1, 1, 1.0, 0.206549, 1.0, NONE, NONE, NONE},           // asked in one run
      {6, 3, 0.5, 0.187616, 0.812384, 0.577350, -0.440706, 0.945767},
  });
  EXPECT_NEAR(scale.score.mean, 1.5, EPS);
  EXPECT_NEAR(scale.score.median, 1.5, EPS);  // an even count: the mean of the middle two
  EXPECT_NEAR(scale.score.sd, 1.048809, EPS);
  EXPECT_EQ(scale.common, 2);  // only questions 1 and 4 carry the alpha
  EXPECT_FALSE(scale.enough);
  ASSERT_TRUE(scale.has_alpha);
  EXPECT_NEAR(scale.alpha, -1.0, EPS);
  EXPECT_NEAR(scale.alpha_ci.low, -13.292764, 1e-4);
  EXPECT_NEAR(scale.alpha_ci.high, 0.720138, EPS);
  EXPECT_FALSE(scale.has_sem);  // a negative alpha gives no error of measurement
}

// The edges of "enough" and of the error of measurement.
TEST(ItemStats, EnoughAtExactlyTheMinimumAndTheSemAtAlphaZero) {
  struct Case {
    int runs, common;
    bool enough;
  } cases[] = {{STATS_MIN_RUNS, STATS_MIN_COMMON, true},
               {STATS_MIN_RUNS - 1, STATS_MIN_COMMON, false},
               {STATS_MIN_RUNS, STATS_MIN_COMMON - 1, false}};
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (int r = 0; r < c.runs; ++r) {
      std::string row;
      for (int q = 0; q < c.common; ++q) row += char('0' + (r >> q & 1));
      rows.push_back(row + "-");  // and one question nobody was asked
    }
    std::vector<ItemFigures> items;
    ScaleFigures scale;
    item_figures(matrix(rows), &items, &scale);
    EXPECT_EQ(scale.common, c.common);
    EXPECT_EQ(scale.enough, c.enough) << c.runs << " runs, " << c.common << " common questions";
  }
  // Two questions that do not go together at all: alpha is exactly 0 and
  // the error of measurement the whole spread of their sum.
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  item_figures(matrix({"11", "10", "01", "00"}), &items, &scale);
  ASSERT_TRUE(scale.has_alpha);
  EXPECT_EQ(scale.alpha, 0);
  ASSERT_TRUE(scale.has_sem);
  EXPECT_NEAR(scale.sem, std::sqrt(2.0 / 3.0), 1e-12);
}

TEST(ItemStats, ALessonWithOneRun) {
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  item_figures(matrix({"1011"}), &items, &scale);
  EXPECT_EQ(scale.score.n, 1);
  EXPECT_EQ(scale.score.mean, 3);
  EXPECT_EQ(scale.score.median, 3);
  EXPECT_FALSE(scale.score.has_sd);
  EXPECT_FALSE(scale.has_alpha);
  EXPECT_FALSE(scale.enough);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].n, 1);
  EXPECT_EQ(items[1].facility, 0);
  EXPECT_FALSE(items[1].has_r);
}

TEST(ItemStats, NoRunsAtAll) {
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  ItemMatrix m;
  // Set by hand because matrix() reads the question count from the first row and would give 0
  // questions here, leaving no items to look at.
  m.questions = 2;
  item_figures(m, &items, &scale);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].n, 0);
  EXPECT_FALSE(items[0].facility_ci.has);
  EXPECT_EQ(scale.score.n, 0);
  EXPECT_FALSE(scale.has_alpha);
}

TEST(ItemStats, FQuantilesMatchTheReference) {
  struct Case {
    double p, d1, d2, want;
  } cases[] = {
      {0.975, 24, 144, 1.739656},
      {0.025, 24, 144, 0.500535},
      {0.5, 5, 10, 0.931933},
      {0.95, 1, 30, 4.170877},  // printed tables: 4.17
  };
  for (const Case& c : cases) {
    double x = stats_f_quantile(c.p, c.d1, c.d2);
    EXPECT_NEAR(x, c.want, 1e-5) << c.p << " " << c.d1 << " " << c.d2;
    // The way back through the distribution does not depend on the rounded table, so it is held to
    // a far tighter margin.
    EXPECT_NEAR(stats_f_cdf(x, c.d1, c.d2), c.p, 1e-9);
  }
}

// The outer bounds must be exactly 0 and 1, with no rounding residue. The inner ones are about
// 0.161 and 0.839.
TEST(ItemStats, WilsonStaysInsideZeroToOne) {
  Interval none = stats_wilson(0, 20), all = stats_wilson(20, 20);
  EXPECT_EQ(none.low, 0);
  EXPECT_GT(none.high, 0.1);
  EXPECT_EQ(all.high, 1);
  EXPECT_LT(all.low, 0.9);
}

}  // namespace
