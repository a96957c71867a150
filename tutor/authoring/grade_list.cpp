// The grade list: one row per results file with topic, surname, grade,
// time and the counts of right and wrong answers, 21 rows a page.
#include <cstdio>

#include "platform/base/dosfile.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/grade_fields.h"
#include "tutor/authoring/result_files.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/screen/screen_means.h"

enum { GRADE_FIRST_ROW = 4, GRADE_PAGE_ROWS = 21, GRADE_COLUMN = 46 };

// The grade column of a run under way, as wide as the column (7).
static constexpr auto GRADE_IN_PROGRESS = cp866("идет   ");

static void grade_header() {
  text_clear();
  text_locate(1, 56, false);
  text_write(cp866("Время    кол-во ответов"));
  text_locate(2, 1, false);
  text_write(cp866("N п/п Тема занятия    Фамилия                Оценка    ответа    прав. неправ."));
}

// The cells that the file's values wrote, run by run.
static void grade_show_row(const GradeRow& row, int screen_row) {
  for (int c = 0; c < 80;) {
    if (!row.written[c]) {
      ++c;
      continue;
    }
    int start = c;
    while (c < 80 && row.written[c]) ++c;
    text_locate(screen_row, start + 1, false);
    text_write(std::string_view(row.cell + start, size_t(c - start)));
  }
}

static ResultStatus grade_file_row(const ResultName& file, int n) {
  DosFile f;
  if (dos_open_read(&f, file.file) != 0) return RESULT_NOT_FOUND;
  int screen_row = GRADE_FIRST_ROW - 1 + n;
  char number[12];
  snprintf(number, sizeof number, "%3d", n);
  text_locate(screen_row, 1, false);
  text_write(number);
  static GradeRow row;
  grade_row_clear(&row);
  std::string line;
  while (dos_read_line(&f, &line)) grade_row_take_line(&row, line);
  bool failed = f.error != 0;
  if (dos_close(&f) != 0) failed = true;
  grade_show_row(row, screen_row);
  // A run still under way (its tutor holds the lock) has no grade yet: the
  // grade column says so instead of looking like a finished run without one.
  if (dos_is_locked(file.file)) {
    text_locate(screen_row, GRADE_COLUMN, false);
    text_write(GRADE_IN_PROGRESS);
  }
  return failed ? RESULT_ERROR : RESULT_OK;
}

void grade_list() {
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  std::vector<ResultName> names;
  ResultStatus st = list_result_files(&names);
  if (st != RESULT_OK) {
    result_failure(st);
    return;
  }
  grade_header();
  int n = 0;
  for (const ResultName& file : names) {
    ++n;
    if (n > GRADE_PAGE_ROWS) {
      text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
      text_locate(25, 18, true);
      press_any_key();
      // The next page starts on cleared rows, so no row of the last page
      // is mistaken for one of this page.
      text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
      for (int r = GRADE_FIRST_ROW; r < GRADE_FIRST_ROW + GRADE_PAGE_ROWS; ++r) blank_row(r);
      n = 1;
    }
    st = grade_file_row(file, n);
    if (st != RESULT_OK) {
      result_failure(st);
      return;
    }
  }
  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  text_locate(25, 18, true);
  press_any_key();
}
