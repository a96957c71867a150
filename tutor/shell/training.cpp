// The first menu item: the student signs in by surname, the results file of
// the run is created, a topic is chosen and its lesson runs.
#include "tutor/shell/training.h"

#include <cerrno>

#include "platform/base/cp866.h"
#include "platform/text/text_screen.h"
#include "tutor/files/results_file.h"
#include "tutor/lessons/run_lesson.h"
#include "tutor/screen/line_input.h"
#include "tutor/screen/screen_means.h"
#include "tutor/files/catalogue.h"
#include "tutor/shell/topic_choice.h"

enum { SURNAME_ROW = 19, SURNAME_COL = 40, SURNAME_MAX = 22 };

static std::string sign_in() {
  for (;;) {
    text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
    for (int r = 10; r <= 17; ++r) blank_row(r);
    text_locate(SURNAME_ROW, 18, true);
    text_write(cp866("введите вашу фамилию: "));
    std::string surname = read_field(SURNAME_ROW, SURNAME_COL, SURNAME_MAX, false);
    if (!surname.empty()) return surname;
    put_at(25, 1, COLOUR_WHITE, COLOUR_RED, cp866(" Вы не указали вашу фамилию "));
  }
}

// Creates the results file; on a "not found" report the notice of the
// fallback is shown and the same name is tried once more. *tried is the
// name tried first, for the error display.
static int create_results(ResultsFile* rf, char tried[16]) {
  TimeOfDay t = clock_now();
  results_file_name(t, tried);
  int err = results_create(rf, t);
  if (err == ENOENT) {
    blank_row(25);
    text_locate(25, 12, false);
    text_write(cp866("ОТВЕТЫ ЗАПИСЫВАЮТСЯ НА ДИСК C: (ДИСК, ГДЕ НАХОДИТСЯ АОС)"));
    return results_create(rf, t);
  }
  if (err == 0) {
    text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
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
// results file is closed and deleted before the error is shown, naming the
// file when it was the one that failed (err its errno value, 0 otherwise).
static void training_failed(ResultsFile* rf, int err) {
  std::string name = rf->name;
  results_discard(rf);
  if (err) error_display_file(name, err);
  else error_display();
}

// The topic choice failed: the catalogue could not be read, or it has no
// topic to choose.
static void catalogue_failed(TopicChoice choice, int error) {
  if (choice == TOPIC_NONE_SHOWN)
    error_display_notice(cp866(" **** НЕТ ТЕМ ЗАНЯТИЙ В ФАЙЛЕ ").str() + CATALOGUE_NAME + cp866(" **** ").str());
  else
    error_display_file(CATALOGUE_NAME, error);
}

void training() {
  std::string surname = sign_in();

  ResultsFile rf;
  char tried[16];
  if (int err = create_results(&rf, tried)) {
    error_display_file(tried, err);
    return;
  }
  if (int err = results_write_surname(&rf, surname)) return training_failed(&rf, err);

  std::string lesson;
  int error = 0;
  TopicChoice choice = choose_topic(&lesson, &error);
  if (choice != TOPIC_LESSON_CHOSEN) {
    // Left with Esc, or the catalogue failed. A file that cannot be deleted
    // is a failure to show as well.
    std::string name = rf.name;
    if (int err = results_discard(&rf)) error_display_file(name, err);
    else if (choice != TOPIC_ESC) catalogue_failed(choice, error);
    return;
  }
  if (!lesson_name_ok(lesson)) return training_failed(&rf, 0);
  if (int err = results_write_topic(&rf, lesson)) return training_failed(&rf, err);

  text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  text_clear();
  run_lesson(lesson, &rf);
  results_close(&rf);  // whatever way the lesson ended; closing twice is harmless
}
