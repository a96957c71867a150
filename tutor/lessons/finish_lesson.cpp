// The end-of-lesson screen: the grade and the counts behind it, shown to the
// student and appended to the results file. The screen's rows say what the
// file's summary lines say, with the same labels.
#include "tutor/lessons/finish_lesson.h"

#include "platform/base/cp866.h"
#include "platform/text/text_screen.h"
#include "tutor/files/number_text.h"
#include "tutor/files/results_lines.h"
#include "tutor/screen/screen_means.h"

int elapsed_minutes(TimeOfDay start, TimeOfDay now) {
  return (60 * now.hour + now.minute) - (60 * start.hour + start.minute);
}

enum { SUMMARY_COL = 18 };

static void summary_row(int row, std::string_view label, std::string_view value) {
  put_at(row, SUMMARY_COL, COLOUR_WHITE, COLOUR_BLACK, label);
  text_write(value);
}

bool finish_lesson(const LessonCounters& c, TimeOfDay start, ResultsFile* rf) {
  int t = elapsed_minutes(start, clock_now());

  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_clear();
  draw_box(1, 15, 66, 11);
  put_at(3, 22, COLOUR_WHITE, COLOUR_BLACK, cp866("У Р О К   З А К О Н Ч Е Н"));

  summary_row(5, RESULTS_GRADE, grade_word(lesson_grade(c)));
  summary_row(6, RESULTS_RIGHT, number_text(c.right));
  summary_row(7, RESULTS_SELF, number_text(c.self_assessed));
  summary_row(8, RESULTS_WRONG, number_text(lesson_wrong_answers(c)));
  if (t >= 0) summary_row(9, RESULTS_MINUTES, number_text(t) + minutes_word(t));

  int err = results_write_summary(rf, c, t);
  int close_err = results_close(rf);  // closed on every path; what was written stays
  if (err || close_err) {
    error_display_file(rf->name, err ? err : close_err);
    return false;
  }

  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(13, SUMMARY_COL, true);
  press_any_key();
  return true;
}
