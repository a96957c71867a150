// The branch step of a lesson run: where a wrong answer turns, how a visit's
// last answer counts, which question follows; and a run's points from its
// totals as the score steps give them.
#include <gtest/gtest.h>

#include "tutor/files/lesson_branch.h"

// Entries start at zero, so a slot this does not fill reads as 0. The five arguments are all ints
// in the order V, N, P, L, T, and a swapped pair would still compile.
static BranchParams params(int v, int n, int p, int l, int t) {
  BranchParams bp{};
  bp.value[PARAM_V] = v;
  bp.value[PARAM_N] = n;
  bp.value[PARAM_P] = p;
  bp.value[PARAM_L] = l;
  bp.value[PARAM_T] = t;
  return bp;
}

TEST(LessonBranch, WrongTurnTakesNFirstThenRepeatsWhilePLasts) {
  struct Case {
    int n, p;
    bool n_visited;
    WrongTurn want;
    int p_after;
    const char* why;
  } cases[] = {
      {7, 2, false, WRONG_TO_N, 2, "N before any repetition, P kept"},
      {7, 2, true, WRONG_REPEAT, 1, "N visited: a repetition, P one less"},
      {0, 1, false, WRONG_REPEAT, 0, "no N: the last repetition"},
      {7, 0, true, WRONG_FINAL, 0, "N visited, no repetition left"},
      {0, 0, false, WRONG_FINAL, 0, "neither"},
  };
  for (const Case& c : cases) {
    // The parameters are built anew for each row because the call lowers P in place; sharing them
    // would carry one row's repetition into the next.
    BranchParams bp = params(3, c.n, c.p, 0, 0);
    EXPECT_EQ(lesson_wrong_turn(&bp, c.n_visited), c.want) << c.why;
    // Only a repetition uses up P: 2 becomes 1 and 1 becomes 0, while a turn to N or a final wrong
    // answer leaves it alone.
    EXPECT_EQ(bp.value[PARAM_P], c.p_after) << c.why;
  }
}

TEST(LessonBranch, LastAnswerOfAVisitCounts) {
  struct Case {
    KeysVerdict v;
    bool self_allowed, credited;
    // Expected totals after a single scoring call, so they hold only for counters that start at
    // zero.
    float points, counted, right, self;
    const char* why;
  } cases[] = {
      {KEYS_RIGHT, true, false, 2, 1, 1, 0, "right"},
      {KEYS_WRONG, false, false, 0, 1, 0, 0, "wrong, self-assessment forbidden: counted"},
      {KEYS_WRONG, false, true, 0, 1, 0, 0, "forbidden: a credit does not count"},
      {KEYS_WRONG, true, true, 1, 1, 1, 1, "self-assessment credited"},
      {KEYS_WRONG, true, false, 0, 0, 0, 0, "self-assessment not credited: nothing"},
      {KEYS_FAULT, false, false, 0, 0, 0, 0, "a faulty check counts nothing"},
  };
  for (const Case& c : cases) {
    LessonCounters lc;
    lesson_score_final(&lc, c.v, c.self_allowed, c.credited);
    EXPECT_EQ(lc.points, c.points) << c.why;
    EXPECT_EQ(lc.counted, c.counted) << c.why;
    EXPECT_EQ(lc.right, c.right) << c.why;
    EXPECT_EQ(lc.self_assessed, c.self) << c.why;
  }
}

TEST(LessonBranch, NextQuestionByVerdictAndStanding) {
  LessonCounters well, poorly;
  // Against 2 points an answer, these stand at 2/2 = 1 and 1/4 = 0.25, well clear of both limits.
  well.points = 2, well.counted = 1;      // above 0.8
  poorly.points = 1, poorly.counted = 2;  // below 0.5
  // V, L and T get the different numbers 3, 4 and 5, so the result shows which branch was taken.
  // In the last set only V is 0 among them, so a 0 can come only from V.
  const BranchParams all = params(3, 0, 0, 4, 5), only_v = params(3, 0, 0, 0, 0), end = params(0, 0, 0, 4, 5);
  EXPECT_EQ(lesson_next_question(all, KEYS_RIGHT, well), 5);
  // T needs a right answer and a high standing together; with either one lacking, the run falls
  // back to V.
  EXPECT_EQ(lesson_next_question(all, KEYS_RIGHT, poorly), 3);
  EXPECT_EQ(lesson_next_question(all, KEYS_WRONG, poorly), 4);
  EXPECT_EQ(lesson_next_question(all, KEYS_WRONG, well), 3);
  EXPECT_EQ(lesson_next_question(all, KEYS_FAULT, well), 3) << "a faulty check goes on along V";
  EXPECT_EQ(lesson_next_question(all, KEYS_FAULT, poorly), 3) << "a faulty check goes on along V";
  EXPECT_EQ(lesson_next_question(only_v, KEYS_RIGHT, well), 3);
  EXPECT_EQ(lesson_next_question(only_v, KEYS_WRONG, poorly), 3);
  EXPECT_EQ(lesson_next_question(end, KEYS_RIGHT, poorly), 0) << "V 0 ends the lesson";
}

// The points from the totals a results file keeps equal the points the
// score steps gave: 2 right and 1 self-assessed (counted among the right)
// are 5 points, not 7.
TEST(LessonBranch, PointsOfTheTotalsAreThoseOfTheScoreSteps) {
  // The steps give 2 + 2 + 1 + 0 = 5 points and leave right at 3, self-assessed at 1. From the
  // totals that is 2 * 3 - 1 = 5.
  LessonCounters lc;
  lesson_score_right(&lc);
  lesson_score_right(&lc);
  lesson_score_self_assessed(&lc);
  lesson_score_wrong(&lc);
  EXPECT_EQ(lesson_points_of(lc.right, lc.self_assessed), 5);
  EXPECT_EQ(lesson_points_of(lc.right, lc.self_assessed), lc.points);
  EXPECT_EQ(lesson_points_of(0, 0), 0);
}
