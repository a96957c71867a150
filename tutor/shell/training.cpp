// The first menu item: the student signs in by surname, the results file of
// the run is created, a topic is chosen and its lesson runs.
#include "training.h"

#include <cerrno>

#include "../../platform/base/cp866.h"
#include "../../platform/text/text_screen.h"
#include "../lessons/results_file.h"
#include "../lessons/run_lesson.h"
#include "screen_means.h"

enum { SURNAME_ROW = 19, SURNAME_COL = 40, SURNAME_MAX = 22 };

static std::string sign_in() {
  for (;;) {
    text_set_colour(11, 0);
    for (int r = 10; r <= 17; ++r) blank_row(r);
    text_locate(SURNAME_ROW, 18, true);
    text_write(cp866("введите вашу фамилию: "));
    std::string surname = read_field(SURNAME_ROW, SURNAME_COL, SURNAME_MAX, false);
    if (!surname.empty()) return surname;
    put_at(25, 1, 15, 4, cp866(" Вы не указали вашу фамилию "));
  }
}

// Creates the results file; on a "not found" report the notice of the
// fallback is shown and the same name is tried once more.
static int create_results(ResultsFile* rf) {
  TimeOfDay t = clock_now();
  int err = results_create(rf, t);
  if (err == ENOENT) {
    blank_row(25);
    text_locate(25, 12, false);
    text_write(cp866("ОТВЕТЫ ЗАПИСЫВАЮТСЯ НА ДИСК C: (ДИСК, ГДЕ НАХОДИТСЯ АОС)"));
    return results_create(rf, t);
  }
  if (err == 0) {
    text_set_colour(11, 0);
    blank_row(25);
    text_locate(25, 25, false);
    text_write(cp866("ОТВЕТЫ ЗАПИСЫВАЮТСЯ НА ДИСК В:"));
  }
  return err;
}

// The lesson file is the lesson name plus ".alb" in the current folder; a
// name that would reach into another folder is refused.
static bool lesson_name_ok(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A run that fails before its lesson starts leaves nothing behind: the
// results file is closed and deleted before the error is shown.
static void training_failed(ResultsFile* rf) {
  results_discard(rf);
  error_display();
}

void training() {
  std::string surname = sign_in();

  ResultsFile rf;
  if (create_results(&rf) != 0) {
    error_display();
    return;
  }
  if (results_write_surname(&rf, surname) != 0) return training_failed(&rf);

  std::string lesson;
  bool failed = false;
  if (!choose_topic(&lesson, &failed)) {
    // Left with Esc, or the catalogue failed. A file that cannot be deleted
    // is a failure to show as well.
    if (results_discard(&rf) != 0 || failed) error_display();
    return;
  }
  if (!lesson_name_ok(lesson)) return training_failed(&rf);
  if (results_write_topic(&rf, lesson) != 0) return training_failed(&rf);

  text_set_colour(11, 0);
  text_clear();
  run_lesson(lesson, &rf);
  results_close(&rf);  // whatever way the lesson ended; closing twice is harmless
}
