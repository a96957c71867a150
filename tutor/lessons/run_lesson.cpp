// The lesson runner: asks the questions of one lesson, logs and judges each
// answer, shows the model answer and the score box, and follows the branch
// parameters of each header line until the lesson ends.
//
// The screen works as a teletype: rows 1-24 scroll on a line break at the
// bottom, row 25 is the input row; the score box is drawn over the text and
// scrolls away with it.
//
// Sections: lookups with their messages, reports, the run.
#include "tutor/lessons/run_lesson.h"

#include <string>

#include "platform/base/cp866.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/lessons/check_answer.h"
#include "tutor/lessons/finish_lesson.h"
#include "tutor/files/course_settings.h"
#include "tutor/files/lesson_branch.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/lesson_reports.h"
#include "tutor/lessons/lesson_screen.h"
#include "tutor/screen/line_input.h"
#include "tutor/files/number_text.h"
#include "tutor/screen/screen_means.h"

enum { ANSWER_MAX = 79, SEPARATOR_LENGTH = 78, SEPARATOR_BYTE = 176, LESSON_EXIT_BROKEN_FILE = 1 };

struct LessonRun {
  LessonFile file;
  LessonIndex index;
  LessonCounters counters;
  TimeOfDay start;
  ResultsFile* rf;
  int question;         // current question, 1 to 9999 once a question starts
  size_t bracket;       // its header's "]"
  BranchParams params;  // P counts down while the question is repeated
  KeysMatch match;      // how terms match, from the course's KURS.INI
  int end_row, end_col; // where the output stood after the text (later the model answer)
};

// ---------------------------------------------------------------------------
// Lookups with their messages

// find_question: the position of question n, or a message on row 24.
static bool find_question(LessonRun* run, int n) {
  int i = lesson_find(run->index, n);
  if (i >= 0) {
    run->bracket = lesson_entry_pos(run->index.entries[i]);
    return true;
  }
  put_at(24, 1, COLOUR_BLACK, COLOUR_RED, REPORT_NOT_IN_INDEX);
  text_write(number_text(n));
  return false;
}

// read_header: the parameters of the question found just before, or the
// row-23 message.
static bool read_header(LessonRun* run, bool found) {
  if (found && lesson_read_header(run->file, run->bracket, &run->params)) return true;
  text_locate(23, 1, false);
  text_write(REPORT_NO_BRANCHES);
  return false;
}

// ---------------------------------------------------------------------------
// Reports that break the lesson off

// The text (and the question number) on row 25; the results file keeps the
// lines written so far; any key returns towards the main menu.
static void report(LessonRun* run, std::string_view text, int fg, int bg, bool with_number) {
  put_at(25, 1, fg, bg, text);
  if (with_number) text_write(number_text(run->question));
  results_close(run->rf);
  text_read_key();
}


// A header whose "]" is in neither its record nor the next ends the
// program. The message is left for the student to read before the terminal
// is given back.
[[noreturn]] static void broken_lesson_file(ResultsFile* rf, int last_number) {
  put_at(24, 1, COLOUR_BLACK, COLOUR_RED, REPORT_BROKEN_HEADER);
  text_write(number_text(last_number));
  results_close(rf);
  text_read_key();
  text_exit(LESSON_EXIT_BROKEN_FILE);
}

// ---------------------------------------------------------------------------
// The run

// Lesson files are bare names in the current folder: a name that would
// reach another folder opens nothing.
static bool lesson_name_is_bare(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

static void question_separator() {
  blank_row(25);
  text_newline();
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  text_write(std::string(SEPARATOR_LENGTH, char(SEPARATOR_BYTE)));
  text_newline();
  text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  text_newline();
}

static void show_model_answer(LessonRun* run, TextRange model) {
  text_locate(run->end_row, run->end_col, true);
  text_newline();
  text_set_colour(COLOUR_WHITE, COLOUR_BLACK);
  text_write(cp866("П Р А В И Л Ь Н Ы Й   О Т В Е Т:"));
  text_newline();
  print_text(lesson_piece(run->file, model));
}

enum NextStep { NEXT_QUESTION, NEXT_REPEAT, NEXT_END, NEXT_STOP };

// The question the branch rules chose after a counted answer, or the end of
// the lesson when it is 0.
static NextStep go_on(LessonRun* run, KeysVerdict v) {
  int next = lesson_next_question(run->params, v, run->counters);
  if (next == 0) return NEXT_END;
  run->question = next;
  return NEXT_QUESTION;
}

static NextStep right_answer(LessonRun* run, TextRange model) {
  LessonCounters& c = run->counters;
  lesson_score_final(&c, KEYS_RIGHT, false, false);
  show_model_answer(run, model);
  show_status(c, run->start);
  return go_on(run, KEYS_RIGHT);
}

// Keys that end in a message judge nothing: the student sees the model
// answer and the score box, no counter moves, no self-assessment is offered,
// and the lesson goes on along V. The message stays where check_answer put
// it, on row 24, and scrolls up with the model answer. (Keeping the previous
// verdict instead would let a faulty question after a right one score as
// right.)
static NextStep faulty_keys(LessonRun* run, TextRange model) {
  show_model_answer(run, model);
  text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  show_status(run->counters, run->start);
  return go_on(run, KEYS_FAULT);
}

static NextStep wrong_answer(LessonRun* run, TextRange model, bool self_assessment_allowed) {
  LessonCounters& c = run->counters;
  int n = run->params.value[PARAM_N];
  int i = n != 0 ? lesson_find(run->index, n) : -1;
  bool n_visited = i >= 0 && run->index.entries[i].number >= LESSON_VISITED;
  WrongTurn turn = lesson_wrong_turn(&run->params, n_visited);
  if (turn == WRONG_TO_N) {
    if (i < 0) find_question(run, n);  // its message; the branch is still taken
    else run->index.entries[i].number += LESSON_VISITED;
    show_status(c, run->start);
    run->question = n;
    return NEXT_QUESTION;
  }
  if (turn == WRONG_REPEAT) {
    if (!find_question(run, run->question)) return NEXT_STOP;
    text_locate(run->end_row, run->end_col, true);
    text_newline();
    text_set_colour(COLOUR_BLACK, COLOUR_LIGHT_GREY);
    text_write(cp866("Вы ответили неверно или неточно, повторяю вопрос:"));
    text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
    text_newline();
    text_newline();
    return NEXT_REPEAT;
  }
  show_model_answer(run, model);
  run->end_row = text_cursor_row();
  run->end_col = text_cursor_col();
  bool credited = false;
  if (!self_assessment_allowed) text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  else credited = self_assessment(run->end_row, run->end_col);
  lesson_score_final(&c, KEYS_WRONG, self_assessment_allowed, credited);
  show_status(c, run->start);
  return go_on(run, KEYS_WRONG);
}

// From the question text to the choice of what comes next.
static NextStep ask_question(LessonRun* run) {
  TextRange text;
  size_t answer_start;
  if (!lesson_question_text(run->file, run->bracket, &text, &answer_start)) {
    report(run, REPORT_NO_DOLLAR, COLOUR_LIGHT_CYAN, COLOUR_RED, true);
    return NEXT_STOP;
  }
  print_text(lesson_piece(run->file, text));
  run->end_row = text_cursor_row();
  run->end_col = text_cursor_col();

  text_set_colour(COLOUR_YELLOW, COLOUR_BLACK);
  // A repeated question is answered on the row that still shows the last
  // answer; the new one is typed on a clean row.
  blank_row(25);
  std::string answer = read_field(25, 1, ANSWER_MAX, false);
  if (int err = results_write_answer(run->rf, run->question, answer)) {
    results_close(run->rf);
    error_display_file(run->rf->name, err);
    return NEXT_STOP;
  }

  text_set_colour(COLOUR_LIGHT_CYAN, COLOUR_BLACK);
  TextRange model, keys;
  if (!lesson_model_answer(run->file, answer_start, &model, &keys)) {
    report(run, REPORT_NO_HASH, COLOUR_LIGHT_CYAN, COLOUR_RED, true);
    return NEXT_STOP;
  }
  bool self_assessment_allowed;
  std::string_view key_text = lesson_cut_keys(lesson_piece(run->file, keys), &self_assessment_allowed);
  KeysVerdict v = check_answer(key_text, answer, run->question, run->match);
  if (v == KEYS_FAULT) return faulty_keys(run, model);
  if (v == KEYS_RIGHT) return right_answer(run, model);
  return wrong_answer(run, model, self_assessment_allowed);
}

static void run_questions(LessonRun* run) {
  NextStep step = NEXT_QUESTION;
  for (;;) {
    if (step == NEXT_QUESTION) {
      question_separator();
      run->question %= LESSON_VISITED;
      bool found = find_question(run, run->question);
      if (!read_header(run, found)) {
        report(run, REPORT_NO_QUESTION, COLOUR_BLACK, COLOUR_LIGHT_GREY, true);
        return;
      }
    }
    step = ask_question(run);
    if (step == NEXT_STOP) return;
    if (step == NEXT_END) {
      finish_lesson(run->counters, run->start, run->rf);
      return;
    }
  }
}

// One lesson runs at a time. Held outside the stack (the index alone is a
// few kilobytes) and not on the heap, since a broken file ends the program
// from inside the run.
static LessonRun g_run;

void run_lesson(std::string_view lesson_name, ResultsFile* rf) {
  LessonRun* run = &g_run;
  *run = LessonRun{};
  run->rf = rf;
  if (lesson_name_is_bare(lesson_name)) {
    std::string name(lesson_name);
    name += ".alb";
    if (int err = lesson_load(&run->file, name)) {
      results_close(rf);
      error_display_file(name, err);
      return;
    }
  }
  // Read at the start of every lesson, so a teacher's change of the
  // course settings holds from the next lesson on. A settings file that
  // cannot be read leaves the format's own matching: the student is not
  // stopped for it (the teacher's checker names it).
  CourseSettings settings;
  course_settings_read(&settings);
  run->match = settings.keys;
  int last_number = 0;
  if (lesson_build_index(run->file, &run->index, &last_number) == LESSON_INDEX_BROKEN_HEADER)
    broken_lesson_file(rf, last_number);

  run->start = clock_now();
  run->question = run->index.entries[0].number;
  if (run->question == 0)
    report(run, REPORT_FIRST_ZERO, COLOUR_LIGHT_CYAN, COLOUR_RED, false);
  else
    run_questions(run);
  run->file.bytes = std::string();  // the lesson's memory goes with the run
}
