// tutor-course's commands, one record each in one table (course_commands.cpp):
// its name, what it takes (the parser reads its arguments by it, and the
// synopsis of --help is made from it and holds the man page's), what it
// does and the function that runs it, in a file of its own
// (command_NAME.cpp). A command is added there and nowhere else.
//
// Index
//   - The table
//   - What the commands share
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/command_line.h"
#include "tutor-course/course_folder.h"

// ---------------------------------------------------------------------------
// The table

enum { COURSE_EXIT_CLEAN = 0, COURSE_EXIT_FINDINGS = 1 };

struct CourseCommand {
  const char* name;           // "grades"
  CliSyntax syntax;           // its operands and options
  const char* what;           // what it does, for --help (wrapped to fit 80 columns)
  int (*run)(const CliParse& args);  // the exit status: 0 clean, 1 findings or a failure, 2 a usage error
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

// ---------------------------------------------------------------------------
// What the commands share
//
// Messages go to standard error as "tutor-course: text" (cli_say,
// cli_report), tables to standard output, both in the locale's character
// set; CSV and exported files are written as they are, in UTF-8.

// "tutor-course: <text>" (UTF-8).
void course_say(std::string_view utf8);
// A line on standard error without the program's name: a finding
// ("FILE:LINE: error: text") or what a command checked or wrote.
void course_say_line(std::string_view utf8);
// "tutor-course: <what>: <cause of err>".
void course_say_error(std::string_view what, int err);
// Text for a person on standard output.
void course_print(std::string_view utf8);
// Bytes on standard output as they are.
void course_write(std::string_view bytes);
// Each file that could not be read, "FILE: cannot be read: cause";
// COURSE_EXIT_FINDINGS when there was one.
int course_read_failures(const std::vector<ReadFailure>& failures);
// A file of a folder given on the command line, as the user can open it
// from where they ran the command.
std::string course_shown_path(const std::string& dir, const std::string& name);
// A lesson named on the command line: its ".alb" (any case) taken off;
// false when what is left is no bare name as the catalogue has it (empty,
// or holding a '/').
bool course_lesson_name(std::string* name);
