// tutor-course answers LESSON [DIR] [--csv]: every answer recorded for a
// lesson in the course folder's results files, judged again with the
// lesson's keys of today and the folder's KURS.INI, wrong answers first.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"
#include "tutor-course/course_results.h"
#include "tutor/files/course_settings.h"

int command_answers(const CliParse& a) {
  std::string lesson = a.operands[0];
  if (!course_lesson_name(&lesson))
    return course_usage_error(
        "answers", message_format(_("'%s' is no lesson name (a bare name as the catalogue has it)"),
                                  a.operands[0].c_str()));
  const std::string dir = a.operands.size() == 2 ? a.operands[1] : "";
  if (!dir.empty() && !cli_enter_folder(course_program(), dir)) return COURSE_EXIT_FINDINGS;
  std::string bytes;
  std::string file = lesson + ".alb";
  if (int err = read_whole_file(file, &bytes)) {
    course_say_error(file, err);
    return COURSE_EXIT_FINDINGS;
  }
  // The results files name the lesson in CP866, as the catalogue has it.
  std::string topic = utf8_to_cp866(lesson);
  std::vector<ReadFailure> failures;
  CourseSettings settings;
  if (int err = course_settings_read(&settings)) course_say_error(COURSE_SETTINGS_NAME, err);
  AnswerReport r = answers_report(topic, bytes, settings.keys, &failures);
  if (cli_given(a, "csv")) course_write(answers_csv(r));
  else if (r.files > 0) course_print(answers_table(r, bytes, course_shown_path(dir, dos_resolve(file))));
  if (r.files == 0) course_say(message_format(_("no results file of the lesson %s"), lesson.c_str()));
  int status = course_read_failures(failures);
  if (std::fflush(stdout) != 0) status = COURSE_EXIT_FINDINGS;
  return status;
}
