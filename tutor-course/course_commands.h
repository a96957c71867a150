// tutor-course's commands, one record each: its name, what it takes (the
// synopsis of --help and of the man page is made from it), what it does
// and the function that runs it. A command is added here and nowhere else.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/command_line.h"

struct CourseCommand {
  const char* name;           // "grades"
  CliSyntax syntax;           // its operands and options
  const char* what;           // what it does, for --help (wrapped to fit 80 columns)
  int (*run)(const CliParse& args);  // the exit status: 0 clean, 1 findings or a failure
};

extern const CourseCommand COURSE_COMMANDS[];
extern const int COURSE_COMMAND_COUNT;

// "tutor-course" with its --help text, made from the table.
const CliProgram& course_program();
// "tutor-course: <command>: <text>" and the pointer to --help on standard
// error; returns CLI_EXIT_USAGE.
int course_usage_error(const char* command, std::string_view text);

// Runs the command argv[1] names; returns the exit status (2 a usage error).
int course_main(int argc, char** argv);
