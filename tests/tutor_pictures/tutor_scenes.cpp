// Key scripts of the README's screens. Each run is a child process that
// starts tutor's main sequence on the script and ends when the script is
// used up, leaving its last screen in a dump.
#include "tests/tutor_pictures/tutor_scenes.h"

#include <unistd.h>

#include <vector>

#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_scripted.h"
#include "tests/support/child_run.h"
#include "tutor/shell/title_menu.h"

const char* const SCENE_FILE[SCENE_COUNT] = {"tutor-title.png", "tutor-question.png", "tutor-grades.png"};

namespace {

// Title key, then menu item 1 ("Обучение"), the surname and the topic: the
// first one of the catalogue, or the one `down` lines below it.
Script sign_in(int hour, int minute, int second, const char* surname, int down = 0) {
  Script s;
  script_clock(&s, hour, minute, second);
  script_text(&s, "x\r");
  script_text(&s, surname);
  script_text(&s, "\r");
  for (int i = 0; i < down; ++i) script_ext(&s, SC_DOWN);
  script_text(&s, "\r");
  return s;
}

void answer(Script* s, const char* text) {
  script_text(s, text);
  script_text(s, "\r");
}

// One student's way through the lesson POLE: question 1 wrong and asked
// again, then right; 2 right (above 80 %, so on to 4); 4 wrong (into its
// wrong-answer branch, 7); 7 right or, with `doubt_at_7`, wrong and
// self-assessed at second 10 (credited); 8 right; 9 wrong. The grade screen
// at `end_minute` of the same hour.
Script pole_run(int hour, int minute, int second, const char* surname, bool doubt_at_7, int end_minute) {
  Script s = sign_in(hour, minute, second, surname);
  answer(&s, "не знаю");
  answer(&s, "звено A и звено B, промежуточные линии");
  script_text(&s, " ");
  answer(&s, "12");
  script_text(&s, " ");
  answer(&s, "не знаю совсем");
  script_text(&s, " ");
  if (doubt_at_7) {
    answer(&s, "не помню");
    script_text(&s, "да");
    script_clock(&s, hour, minute + 6, 10);
    script_text(&s, "\r");
  } else {
    answer(&s, "1 - свободна, 0 - занята");
  }
  script_text(&s, " ");
  answer(&s, "сбросить в 0 разряды ПЛ и выхода");
  script_text(&s, " ");
  answer(&s, "два");
  script_clock(&s, hour, end_minute, 30);
  script_text(&s, " ");  // the score box; the grade screen follows
  script_text(&s, " ");  // back to the menu
  return s;
}

// Runs tutor's main sequence on `s` in `dir`; the last screen is loaded
// into this process's model.
bool run_script(const std::string& dir, const Script& s, const char* what, std::string* error) {
  std::string dump = dir + ".dump";
  unlink(dump.c_str());
  int status = run_in_child(dir.c_str(), [&] {
    text_use_script(s, dump.c_str());
    std::string err;
    if (!text_start(&err)) text_exit(1);
    tutor_main();
  }, nullptr, 20);
  TextDump d{};
  bool loaded = text_load_dump(dump.c_str(), &d);
  unlink(dump.c_str());
  if (status != PLATFORM_EXIT_SCRIPT_END || !loaded) {
    *error = std::string(what) + ": tutor ended with status " + std::to_string(status) +
             (loaded ? "" : ", no screen dump") + " before the script ran out";
    return false;
  }
  return true;
}

}  // namespace

bool scene_run(TutorScene scene, const std::string& dir, std::string* error) {
  switch (scene) {
    case SCENE_TITLE: {
      Script s;
      script_text(&s, "x");
      return run_script(dir, s, "the title", error);
    }
    case SCENE_QUESTION: {
      Script s = sign_in(9, 5, 12, "Иванова");
      script_text(&s, "звено A и звено B, промежуточные линии");
      script_clock(&s, 9, 7, 40);  // two minutes into the lesson
      script_text(&s, "\r");
      return run_script(dir, s, "the first question", error);
    }
    case SCENE_GRADES: {
      // Four students, a minute or more apart (the results files are named
      // by the time of sign-in): two through POLE, one who leaves every
      // answer of SKAN empty, one who breaks off after the first question.
      if (!run_script(dir, pole_run(9, 5, 12, "Иванова", false, 19), "Иванова's run", error)) return false;
      if (!run_script(dir, pole_run(9, 21, 40, "Сидорова", true, 33), "Сидорова's run", error)) return false;
      Script empty = sign_in(9, 35, 45, "Петров", 1);
      // Extra Enters after the lesson's end only ask for a surname again.
      for (int i = 0; i < 4; ++i) script_text(&empty, "\r");
      script_clock(&empty, 9, 41, 45);
      for (int i = 0; i < 40; ++i) script_text(&empty, "\r");
      if (!run_script(dir, empty, "Петров's run", error)) return false;
      Script broken = sign_in(9, 50, 5, "Кузнецов");
      answer(&broken, "звено A и звено B, промежуточные линии");
      if (!run_script(dir, broken, "Кузнецов's run", error)) return false;
      // The teacher: menu item 3, the password, no change of it.
      Script s;
      script_text(&s, "x");
      script_ext(&s, SC_DOWN);
      script_ext(&s, SC_DOWN);
      script_text(&s, "\rprepod\rн");
      return run_script(dir, s, "the grade list", error);
    }
    case SCENE_COUNT: break;
  }
  *error = "no such scene";
  return false;
}
