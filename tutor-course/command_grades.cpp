// tutor-course grades [DIR] [--csv] [--xlsx FILE]: one row per results file
// of the course folder, oldest first, as a table, as CSV, or as a
// spreadsheet workbook.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "tutor-course/course_commands.h"
#include "tutor-course/course_grades_xlsx.h"
#include "tutor-course/course_results.h"

int command_grades(const CliParse& a) {
  std::string xlsx = cli_value(a, "xlsx");
  cli_path_from_here(&xlsx);
  const std::string dir = a.operands.empty() ? "" : a.operands[0];
  if (!dir.empty() && !cli_enter_folder(course_program(), dir)) return COURSE_EXIT_FINDINGS;
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> entries = read_grade_entries(&failures);
  if (cli_given(a, "csv")) course_write(grades_csv(entries));
  else if (entries.empty()) course_say(_("no results files (*.stu) in the folder"));
  else if (!cli_given(a, "xlsx")) course_print(grades_table(entries));
  int status = course_read_failures(failures);
  std::string cause;
  if (cli_given(a, "xlsx") && !grades_xlsx(entries, xlsx, &cause)) {
    course_say(cli_value(a, "xlsx") + ": " + cause);
    status = COURSE_EXIT_FINDINGS;
  }
  if (std::fflush(stdout) != 0) status = COURSE_EXIT_FINDINGS;
  return status;
}
