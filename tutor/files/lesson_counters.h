// The counters of one lesson and the grade they give.
#pragma once

struct LessonCounters {
  float points = 0;         // +2 right, +1 credited by self-assessment
  float counted = 0;        // answers that count towards the ratio
  float right = 0;          // right answers, self-assessed ones included
  float self_assessed = 0;  // answers credited by self-assessment
};

// points / (2 * counted) as a 32-bit float, 0 when nothing is counted.
float success_ratio(const LessonCounters& c);

enum Grade { GRADE_EXCELLENT, GRADE_GOOD, GRADE_FAIR, GRADE_POOR, GRADE_COUNT };
Grade lesson_grade(const LessonCounters& c);
// CP866 word of a grade: "отлично", "хорошо", "удовлетворительно", "плохо".
const char* grade_word(Grade g);
// "минута", "минуты", "минут", or nullptr for a negative time.
const char* minutes_word(int minutes);
