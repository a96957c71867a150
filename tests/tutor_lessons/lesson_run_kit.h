// Running one lesson through run_lesson on the scripted screen, in a child
// process inside a temporary folder, and reading back what it left: the
// results file, the last screen and the exit status.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_scripted.h"
#include "tests/support/child_run.h"

// UTF-8 text with "\n" line ends as a CP866 file with CR LF.
std::string cp866_crlf(std::string_view utf8);

struct LessonRunOutcome {
  int status = -1;        // exit status of the child
  TextDump dump{};        // its last screen is loaded into this process's model
  std::string results;    // the results file's bytes (empty when there is none)
  std::string results_name;
  std::string output;     // what the child wrote to stdout and stderr
};

// Signs in "Иванов" at the script's first clock step, writes lines 1-3 for
// `lesson_name`, runs the lesson, then ends the program (status 0).
// `before_run`, when given, runs in the child just before run_lesson.
LessonRunOutcome run_lesson_script(const TempDir& dir, std::string_view lesson_name, const Script& script,
                                   void (*before_run)() = nullptr);

// Row `row` of the loaded screen (page 0) as UTF-8, trailing blanks removed.
std::string screen_row(int row);
// `count` cells of a row from column `col`, as UTF-8.
std::string screen_cells(int row, int col, int count);
// True when some row of the loaded screen holds the UTF-8 text.
bool screen_has(std::string_view utf8);

// Keys: a typed answer and Enter; any key (a blank).
void type_answer(Script* s, std::string_view utf8);
void any_key(Script* s);
