// The lesson counters' score steps, ratio, branch tests and grade, the words
// of the end-of-lesson screen.
#include "tutor/files/lesson_counters.h"

#include "platform/base/cp866.h"

void lesson_score_right(LessonCounters* c) {
  c->points += 2;
  c->counted += 1;
  c->right += 1;
}

void lesson_score_self_assessed(LessonCounters* c) {
  c->points += 1;
  c->counted += 1;
  c->right += 1;
  c->self_assessed += 1;
}

void lesson_score_wrong(LessonCounters* c) { c->counted += 1; }

float lesson_wrong_answers(const LessonCounters& c) { return c.counted - c.right; }

double lesson_points_of(double right, double self_assessed) { return 2 * right - self_assessed; }

bool lesson_goes_harder(const LessonCounters& c) { return 5 * c.points > 8 * c.counted; }

bool lesson_goes_easier(const LessonCounters& c) { return c.points <= c.counted; }

float success_ratio(const LessonCounters& c) {
  if (c.counted == 0) return 0;
  return c.points / (2 * c.counted);
}

// The counters are whole numbers, so the thresholds are tested in whole
// numbers: the ratio p / 2a against 0.8, 0.65 and 0.5 becomes 5p : 8a,
// 10p : 13a and p : a. A ratio of exactly 0.8 is excellent (the float 0.8
// lies above the double 0.8); exactly 0.65 and exactly 0.5 are fair.
Grade lesson_grade(const LessonCounters& c) {
  double p = c.points, a = c.counted;
  if (a > 0 && 5 * p >= 8 * a) return GRADE_EXCELLENT;
  if (10 * p > 13 * a && 5 * p < 8 * a) return GRADE_GOOD;
  if (a > 0 && p >= a && 10 * p <= 13 * a) return GRADE_FAIR;
  return GRADE_POOR;
}

static constexpr auto WORD_EXCELLENT = cp866("отлично");
static constexpr auto WORD_GOOD = cp866("хорошо");
static constexpr auto WORD_FAIR = cp866("удовлетворительно");
static constexpr auto WORD_POOR = cp866("плохо");

// The literals hold no NUL inside and are zero-filled past their size, so
// their bytes are C strings.
static const char* const GRADE_WORDS[GRADE_COUNT] = {
    WORD_EXCELLENT.bytes, WORD_GOOD.bytes, WORD_FAIR.bytes, WORD_POOR.bytes,
};

const char* grade_word(Grade g) {
  if (g < 0 || g >= GRADE_COUNT) return WORD_POOR.bytes;
  return GRADE_WORDS[g];
}

static constexpr auto WORD_MINUTE_1 = cp866("минута");
static constexpr auto WORD_MINUTE_2_4 = cp866("минуты");
static constexpr auto WORD_MINUTE_MANY = cp866("минут");

const char* minutes_word(int minutes) {
  if (minutes < 0) return nullptr;
  if (minutes == 1) return WORD_MINUTE_1.bytes;
  if (minutes >= 2 && minutes <= 4) return WORD_MINUTE_2_4.bytes;
  return WORD_MINUTE_MANY.bytes;
}
