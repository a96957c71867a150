// tutor-course export NAME.alb: a lesson or the catalogue on standard
// output as UTF-8 with LF line ends, for a teacher's editor.
#include <cstdio>
#include <string>

#include "platform/base/dosfile.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"
#include "tutor-course/course_convert.h"

// A lesson or catalogue by name, with or without ".alb", any case.
static std::string course_file_name(const std::string& name) {
  if (!dos_exists(name) && !has_alb_extension(name) && dos_exists(name + ".alb")) return name + ".alb";
  return name;
}

int command_export(const CliParse& a) {
  std::string name = course_file_name(a.operands[0]);
  std::string bytes;
  if (int err = read_whole_file(name, &bytes)) {
    course_say_error(name, err);
    return COURSE_EXIT_FINDINGS;
  }
  course_write(export_text(bytes));
  return std::fflush(stdout) == 0 ? COURSE_EXIT_CLEAN : COURSE_EXIT_FINDINGS;
}
