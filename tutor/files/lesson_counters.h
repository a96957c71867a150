// The counters of one lesson and the grade they give.
#pragma once

struct LessonCounters {
  float points = 0;         // +2 right, +1 credited by self-assessment
  float counted = 0;        // answers that count towards the ratio
  float right = 0;          // right answers, self-assessed ones included
  float self_assessed = 0;  // answers credited by self-assessment
};

// The score steps of an answer; a wrong answer that leads to a repetition,
// into the wrong-answer branch or to a self-assessment that is not credited
// changes no counter.
void lesson_score_right(LessonCounters* c);          // points +2, counted +1, right +1
void lesson_score_self_assessed(LessonCounters* c);  // +1 each: points, counted, right, self-assessed
// A finally wrong answer of a question that forbids self-assessment.
void lesson_score_wrong(LessonCounters* c);  // counted +1
// The wrong answers of the totals: counted answers that are not right.
float lesson_wrong_answers(const LessonCounters& c);
// The points of a run from the totals a results file keeps: 2 for each
// right answer, one less for each self-assessed one (the right answers
// count those too), as the score steps above give them.
double lesson_points_of(double right, double self_assessed);

// points / (2 * counted) as a 32-bit float, 0 when nothing is counted. The
// grade and the branch tests below compare it in whole numbers instead.
float success_ratio(const LessonCounters& c);

// The branch tests after an answer, as the lesson runner takes them. The
// harder question (T) after a right answer needs a ratio strictly above 0.8:
// exactly 0.8 (8 points over 5) stays, unlike the grade, for which 0.8 is
// already excellent. The easier question (L) after a wrong one is taken at a
// ratio of 0.5 or below, exactly 0.5 included.
bool lesson_goes_harder(const LessonCounters& c);  // 5 points > 8 counted
bool lesson_goes_easier(const LessonCounters& c);  // points <= counted

enum Grade { GRADE_EXCELLENT, GRADE_GOOD, GRADE_FAIR, GRADE_POOR, GRADE_COUNT };
Grade lesson_grade(const LessonCounters& c);
// CP866 word of a grade: "отлично", "хорошо", "удовлетворительно", "плохо".
const char* grade_word(Grade g);
// "минута", "минуты", "минут", or nullptr for a negative time.
const char* minutes_word(int minutes);
