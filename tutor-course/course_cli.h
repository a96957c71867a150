// The commands of tutor-course but report (report_cli.h): each takes its
// parsed arguments (course_commands.h gives their syntax) and returns the
// exit status: 0 clean, 1 findings or a failure (said on standard error),
// 2 a usage error.
#pragma once
#include "platform/base/command_line.h"

int course_check(const CliParse& args);
int course_import(const CliParse& args);
int course_export(const CliParse& args);
int course_grades(const CliParse& args);
int course_answers(const CliParse& args);
