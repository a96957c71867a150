// The minutes a lesson took, from the clock at its start and at its end.
#include <gtest/gtest.h>

#include "tutor/lessons/finish_lesson.h"

TEST(ElapsedMinutes, IgnoresSecondsAndGoesNegativeOverMidnight) {
  EXPECT_EQ(elapsed_minutes({10, 59, 59, 0}, {11, 0, 0, 0}), 1);
  EXPECT_EQ(elapsed_minutes({10, 0, 0, 0}, {10, 0, 59, 0}), 0);
  EXPECT_EQ(elapsed_minutes({9, 15, 30, 0}, {11, 20, 10, 0}), 125);
  EXPECT_EQ(elapsed_minutes({23, 50, 0, 0}, {0, 10, 0, 0}), -1420);
}
