/*
 * Runs a lesson in a child process and collects what it leaves behind. The child plays the script,
 * signs in, runs the lesson and exits; the parent then loads the screen dump and reads the results
 * file. The screen helpers read the dump loaded last, so they must follow the run they check.
 */
#include "tests/tutor_lessons/lesson_run_kit.h"

#include <cstdlib>

#include "platform/base/cp866.h"
#include "platform/text/text_screen.h"
#include "tests/support/screen_rows.h"
#include "tutor/files/results_file.h"
#include "tutor/lessons/run_lesson.h"

std::string cp866_crlf(std::string_view utf8) {
  std::string bytes = utf8_to_cp866(utf8);
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

namespace {
struct ChildArgs {
  const Script* script;
  std::string dump_path;
  std::string lesson;
  void (*before_run)();
};

void lesson_child(void* p) {
  ChildArgs* a = static_cast<ChildArgs*>(p);
  // Must come before clock_now below, so that the sign-in time is the script's.
  text_use_script(*a->script, a->dump_path.c_str());
  std::string err;
  // Separate exit codes tell a failed screen start (2) from a failed results file (3).
  if (!text_start(&err)) text_exit(2);
  static ResultsFile rf;
  if (results_create(&rf, clock_now()) != 0) text_exit(3);
  results_write_surname(&rf, cp866("Иванов"));
  results_write_topic(&rf, a->lesson);
  text_set_colour(11, 0);
  text_clear();
  if (a->before_run) a->before_run();
  run_lesson(a->lesson, &rf);
  text_exit(0);
}
}  // namespace

LessonRunOutcome run_lesson_script(const TempDir& dir, std::string_view lesson_name, const Script& script,
                                   void (*before_run)()) {
  LessonRunOutcome out;
  ChildArgs args{&script, dir.path + ".dump", std::string(lesson_name), before_run};
  out.status = run_in_child(dir.path.c_str(), lesson_child, &args, &out.output, 30);
  // A dump that cannot be loaded is marked by -1.
  if (!text_load_dump(args.dump_path.c_str(), &out.dump)) out.dump.exit_status = -1;
  // LESSON_KEEP_DUMP=1 keeps the last screen next to the test folder, to look at.
  if (!getenv("LESSON_KEEP_DUMP")) std::remove(args.dump_path.c_str());
  for (const std::string& name : dir.list()) {
    // Matches names such as OT093015.stu: eight characters, then the extension.
    if (name.size() == 12 && name.rfind("OT", 0) == 0 && name.substr(8) == ".stu") {
      out.results_name = name;
      dir.read_file(name, &out.results);
    }
  }
  return out;
}

std::string screen_row(int row) {
  return without_trailing_blanks(cp866_to_utf8(text_row_bytes(0, row)));
}

std::string screen_cells(int row, int col, int count) {
  // Columns count from 1, and CP866 has one byte per cell, so the cut is made before the
  // conversion to UTF-8.
  return cp866_to_utf8(text_row_bytes(0, row).substr(size_t(col - 1), size_t(count)));
}

bool screen_has(std::string_view utf8) {
  for (int row = 1; row <= TEXT_ROWS; ++row)
    if (screen_row(row).find(utf8) != std::string::npos) return true;
  return false;
}

void type_answer(Script* s, std::string_view utf8) {
  script_text(s, utf8);
  script_text(s, "\r");
}

void any_key(Script* s) { script_text(s, " "); }
