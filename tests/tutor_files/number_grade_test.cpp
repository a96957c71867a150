// The numeric text form, the grade table with its whole-number tests, the
// branch tests and score steps, and the minutes word.
#include <gtest/gtest.h>

#include "platform/base/cp866.h"
#include "tutor/files/lesson_counters.h"
#include "tutor/files/number_text.h"

struct NumberCase {
  double value;
  const char* text;
};

TEST(NumberText, WritesBlankOrMinusDigitsAndTrailingBlank) {
  const NumberCase cases[] = {
      {3, " 3 "},          {0, " 0 "},          {-0.0, " 0 "},       {21, " 21 "},
      {-2.5, "-2.5 "},     {0.5, " 0.5 "},      {1234567, " 1234567 "},
      {0.1, " 0.1 "},      {12.25, " 12.25 "},  {-7, "-7 "},
      {1.0 / 3.0, " 0.3333333 "},  // seven significant digits of a float
  };
  for (const NumberCase& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

struct ReadCase {
  const char* text;
  double value;
  size_t used;
};

TEST(NumberText, ReadsUpToCommaBlankOrLineEnd) {
  const ReadCase cases[] = {
      {" 3 ", 3, 2},     {"  12,5", 12, 4},  {"-7", -7, 2},   {"2.5 минут", 2.5, 3},
      {"abc", 0, 3},     {"", 0, 0},         {"   ", 0, 3},   {"12abc,1", 12, 5},
      {"1e3", 1000, 3},  {" 8\r\n", 8, 2},
  };
  for (const ReadCase& c : cases) {
    size_t used = 99;
    EXPECT_EQ(number_read(c.text, &used), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(NumberText, ReadsBackWhatItWrites) {
  for (double v : {0.0, 1.0, 5.0, 17.0, -3.0, 0.25, 1234567.0, -42.5})
    EXPECT_EQ(number_read(number_text(v)), v) << v;
}

struct GradeCase {
  float points, counted;
  Grade grade;
};

TEST(Grade, ThresholdsInWholeNumbers) {
  const GradeCase cases[] = {
      {8, 5, GRADE_EXCELLENT},   // exactly 0.8 counts as excellent
      {8, 4, GRADE_EXCELLENT},   // 100 %
      {16, 10, GRADE_EXCELLENT}, {15, 10, GRADE_GOOD},
      {14, 10, GRADE_GOOD},      {13, 10, GRADE_FAIR},  // exactly 0.65 is fair
      {5, 5, GRADE_FAIR},        // exactly 0.5 is fair
      {4, 5, GRADE_POOR},        {0, 3, GRADE_POOR},
      {0, 0, GRADE_POOR},        // no counted answer
      {3, 0, GRADE_POOR},        // self-assessed points only, nothing counted
  };
  for (const GradeCase& c : cases) {
    LessonCounters lc;
    lc.points = c.points;
    lc.counted = c.counted;
    EXPECT_EQ(lesson_grade(lc), c.grade) << c.points << " points over " << c.counted;
  }
}

// The grade follows from the 32-bit ratio compared with 64-bit thresholds;
// the whole-number tests must agree with that for every reachable count.
TEST(Grade, AgreesWithTheFloatRatioRule) {
  for (int a = 1; a <= 40; ++a) {
    for (int p = 0; p <= 2 * a; ++p) {
      LessonCounters lc;
      lc.points = float(p);
      lc.counted = float(a);
      float r = success_ratio(lc);
      Grade expected = r >= 0.8 ? GRADE_EXCELLENT : r > 0.65 ? GRADE_GOOD : r >= 0.5 ? GRADE_FAIR : GRADE_POOR;
      ASSERT_EQ(lesson_grade(lc), expected) << p << " points over " << a;
    }
  }
}

TEST(Grade, RatioIsZeroWithoutCountedAnswers) {
  LessonCounters lc;
  lc.points = 4;
  EXPECT_EQ(success_ratio(lc), 0.0f);
  lc.counted = 4;
  EXPECT_EQ(success_ratio(lc), 0.5f);
}

// The branch tests differ from the grade at the edges: exactly 0.8 is
// excellent but does not lead to the harder question; exactly 0.5 leads to
// the easier one.
struct BranchCase {
  float points, counted;
  bool harder, easier;
};

TEST(Branch, HarderAboveFourFifthsEasierAtHalfOrBelow) {
  const BranchCase cases[] = {
      {8, 5, false, false},  // exactly 0.8
      {8, 4, true, false},   // 100 %
      {9, 5, true, false},   {7, 5, false, false},
      {5, 5, false, true},   // exactly 0.5
      {4, 5, false, true},   {6, 5, false, false},
      {0, 0, false, true},   // nothing counted yet
  };
  for (const BranchCase& c : cases) {
    LessonCounters lc;
    lc.points = c.points;
    lc.counted = c.counted;
    EXPECT_EQ(lesson_goes_harder(lc), c.harder) << c.points << " points over " << c.counted;
    EXPECT_EQ(lesson_goes_easier(lc), c.easier) << c.points << " points over " << c.counted;
  }
}

// A right answer, one credited by self-assessment and a finally wrong one:
// 3 points over 3 counted, 2 right (1 of them self-assessed), 1 wrong.
TEST(Branch, ScoreStepsAndTheWrongAnswers) {
  LessonCounters lc;
  lesson_score_right(&lc);
  lesson_score_self_assessed(&lc);
  lesson_score_wrong(&lc);
  EXPECT_EQ(lc.points, 3);
  EXPECT_EQ(lc.counted, 3);
  EXPECT_EQ(lc.right, 2);
  EXPECT_EQ(lc.self_assessed, 1);
  EXPECT_EQ(lesson_wrong_answers(lc), 1);
}

TEST(Grade, Words) {
  EXPECT_EQ(std::string_view(grade_word(GRADE_EXCELLENT)), cp866("отлично").view());
  EXPECT_EQ(std::string_view(grade_word(GRADE_GOOD)), cp866("хорошо").view());
  EXPECT_EQ(std::string_view(grade_word(GRADE_FAIR)), cp866("удовлетворительно").view());
  EXPECT_EQ(std::string_view(grade_word(GRADE_POOR)), cp866("плохо").view());
}

TEST(MinutesWord, ThreeFormsAndNoneForNegative) {
  EXPECT_EQ(minutes_word(-1), nullptr);
  EXPECT_EQ(minutes_word(-60), nullptr);
  struct { int t; std::string_view word; } cases[] = {
      {0, cp866("минут")},  {1, cp866("минута")}, {2, cp866("минуты")}, {3, cp866("минуты")},
      {4, cp866("минуты")}, {5, cp866("минут")},  {11, cp866("минут")}, {21, cp866("минут")},
      {22, cp866("минут")}, {100, cp866("минут")},
  };
  for (auto& c : cases) {
    ASSERT_NE(minutes_word(c.t), nullptr) << c.t;
    EXPECT_EQ(std::string_view(minutes_word(c.t)), c.word) << c.t;
  }
}
