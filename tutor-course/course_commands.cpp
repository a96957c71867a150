// The table of tutor-course's commands, the --help made from it, running
// one, and what the commands share.
#include "tutor-course/course_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/locale_text.h"
#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_convert.h"

// ---------------------------------------------------------------------------
// The commands, each in command_NAME.cpp

int command_check(const CliParse& args);
int command_import(const CliParse& args);
int command_export(const CliParse& args);
int command_grades(const CliParse& args);
int command_answers(const CliParse& args);
int command_report(const CliParse& args);

static const CliOption IMPORT_OPTIONS[] = {{"output", 'o', "NAME.alb", 0}};
static const CliOption GRADES_OPTIONS[] = {{"csv", 0, nullptr, 0}, {"xlsx", 0, "FILE", 0}};
static const CliOption ANSWERS_OPTIONS[] = {{"csv", 0, nullptr, 0}};
// Here --csv carries a file name, while in the grades and answers tables above it is a bare switch
// with a null value name.
static const CliOption REPORT_OPTIONS[] = {{"output", 'o', "FILE.html", 0}, {"csv", 0, "FILE", 0}};

// Takes the array itself: with a pointer, sizeof would give a wrong count. It expands to two
// designated initializers, which have to stay ahead of .operands because C++ wants designators in
// member order.
#define COURSE_OPTIONS(table) .options = table, .option_count = int(sizeof table / sizeof table[0])

// The order of the records is the order of the rows in --help. The texts are only marked with N_
// here; course_help_text looks up the translation when it builds the help.
const CourseCommand COURSE_COMMANDS[] = {
    {"check", {.operands = "[DIR | FILE ...]", .max_operands = CLI_ANY},
     N_("check the lessons, catalogue, PAROL.AOS and results files of a folder (default: the current one); "
        "a FILE not named *.alb is a UTF-8 lesson source, read as import reads it"),
     command_check},
    {"import", {COURSE_OPTIONS(IMPORT_OPTIONS), .operands = "FILE.txt", .min_operands = 1, .max_operands = 1},
     N_("UTF-8 text to a CP866 CR LF lesson or catalogue, written only when check finds no error in it"),
     command_import},
    {"export", {.operands = "NAME.alb", .min_operands = 1, .max_operands = 1},
     N_("a lesson or catalogue as UTF-8, LF line ends"), command_export},
    {"grades", {COURSE_OPTIONS(GRADES_OPTIONS), .operands = "[DIR]", .max_operands = 1},
     N_("one row per results file, oldest first; --xlsx also writes them as a spreadsheet workbook"),
     command_grades},
    {"answers", {COURSE_OPTIONS(ANSWERS_OPTIONS), .operands = "LESSON [DIR]", .min_operands = 1, .max_operands = 2},
     N_("every recorded answer of a lesson judged again with today's keys, wrong answers first"),
     command_answers},
    {"report", {COURSE_OPTIONS(REPORT_OPTIONS), .operands = "[DIR] [LESSON ...]", .max_operands = CLI_ANY},
     N_("how each question worked: one HTML page (default report.html), the question table as CSV"),
     command_report},
};
const int COURSE_COMMAND_COUNT = int(sizeof COURSE_COMMANDS / sizeof COURSE_COMMANDS[0]);

// Before the command: only --help and --version; the first operand is the
// command, the rest are its own.
static const CliSyntax COURSE_TOP = {
    .operands = "COMMAND [ARGUMENTS]", .min_operands = 1, .max_operands = CLI_ANY, .stop_at_operand = true};

// ---------------------------------------------------------------------------
// --help

enum {
  HELP_COLUMN = 34,  // where the text of a command begins
  HELP_WIDTH = 80,   // no line of --help is longer
};

// "  NAME SYNOPSIS" with what it does beside it, wrapped at HELP_WIDTH; a
// synopsis too long for the column puts the text on the lines below.
static void course_help_row(std::string* out, const std::string& left, const char* what) {
  // At least two blanks separate the columns: a left part of 32 bytes still shares its line with
  // the text, one of 33 gets a line of its own.
  std::string line = left;
  if (line.size() + 2 > HELP_COLUMN) {
    *out += line + "\n";
    line.clear();
  }
  // Pads the left part, or the line just cleared, to the text column, so both cases go on from the
  // same state.
  line.resize(HELP_COLUMN, ' ');
  size_t columns = HELP_COLUMN;
  bool line_empty = true;
  std::string_view rest = what;
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    // With no blank left, find gives npos and substr takes all of the rest; the next line then
    // empties it, which ends the loop.
    std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    // Translated words may hold multi-byte characters, so the width is counted apart from
    // line.size(), which counts bytes.
    size_t word_columns = utf8_length(word);
    // The 1 is the blank before the word: at column 70 a word of 9 ends exactly at 80 and stays,
    // one of 10 wraps. The first word of a line skips the test, otherwise a very wide one would
    // send out a line of blanks ahead of it.
    if (!line_empty && columns + 1 + word_columns > HELP_WIDTH) {
      *out += line + "\n";
      // The line, its column count and the empty flag describe one state and have to be reset
      // together.
      line.assign(HELP_COLUMN, ' ');
      columns = HELP_COLUMN;
      line_empty = true;
    }
    if (!line_empty) {
      line += ' ';
      ++columns;
    }
    line += word;
    columns += word_columns;
    line_empty = false;
  }
  *out += line + "\n";
}

static std::string course_help_text() {
  std::string help;
  for (int i = 0; i < COURSE_COMMAND_COUNT; ++i) {
    const CourseCommand& c = COURSE_COMMANDS[i];
    // The two leading blanks count towards the width that course_help_row measures.
    course_help_row(&help, std::string("  ") + c.name + " " + cli_synopsis(c.syntax), _(c.what));
  }
  help += "\n";
  help += _("  --help      show this help and exit\n"
            "  --version   show the version and exit\n");
  help += "\n";
  help += _("A new course folder is made with 'tutor --new-course DIR'.\n"
            "Exit status: 0 clean, 1 findings or a failure, 2 a usage error.\n"
            "See tutor-course(1).\n");
  return help;
}

const CliProgram& course_program() {
  // Built once, on the first call, with the translations in force at that moment, so the locale
  // has to be set up before anything asks for the program. The string is static because the record
  // below keeps a pointer into it.
  static const std::string help = course_help_text();
  static const CliProgram program = {
      "tutor-course",
      _("Usage: tutor-course COMMAND [ARGUMENTS]\n"
        "The teacher's tools for a tutor course folder.\n"),
      help.c_str(),
  };
  return program;
}

int course_usage_error(const char* command, std::string_view text) {
  return cli_usage_error(course_program(), std::string(command) + ": " + std::string(text));
}

// ---------------------------------------------------------------------------
// Running one

int course_main(int argc, char** argv) {
  const CliProgram& p = course_program();
  CliParse top;
  // This pass stops at the command name, so options after it are left for the command's own
  // syntax. Going on means at least one operand was read, which makes operands[0] valid below.
  if (int status = cli_read(p, COURSE_TOP, argc, argv, &top); status != CLI_GO_ON) return status;
  const std::string& name = top.operands[0];
  // These two words are answered before the table is searched; a record named "help" or "new"
  // would never be reached.
  if (name == "help") {
    cli_print_help(p);
    return CLI_EXIT_OK;
  }
  if (name == "new")
    return cli_usage_error(
        p, _("a new course folder is made with 'tutor --new-course DIR', which copies the bundled course"));
  for (int i = 0; i < COURSE_COMMAND_COUNT; ++i) {
    const CourseCommand& c = COURSE_COMMANDS[i];
    if (name != c.name) continue;
    CliParse args;
    // The second pass reads the same argv from just behind the command: in "tutor-course grades
    // --csv" it starts at --csv. A status other than CLI_GO_ON is already the exit status, and the
    // command does not run.
    if (int status = cli_read(p, c.syntax, argc, argv, &args, top.operand_index + 1, c.name); status != CLI_GO_ON)
      return status;
    return c.run(args);
  }
  return cli_usage_error(p, message_format(_("unknown command '%s'"), name.c_str()));
}

// ---------------------------------------------------------------------------
// What the commands share

static const std::string& course_charset() {
  // The character set is asked for once and kept for every later message.
  static const std::string charset = locale_charset();
  return charset;
}

void course_say(std::string_view utf8) { cli_say(course_program(), utf8_to_charset(utf8, course_charset())); }

void course_say_line(std::string_view utf8) {
  // The newline is added after the conversion, and the line goes out in a single write.
  std::string line = utf8_to_charset(utf8, course_charset()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void course_say_error(std::string_view what, int err) {
  cli_report(course_program(), utf8_to_charset(what, course_charset()), err);
}

void course_print(std::string_view utf8) { course_write(utf8_to_charset(utf8, course_charset())); }

// Written by length, so zero bytes pass through. The data may still sit in the stdio buffer on
// return; a full disk can show only when stdout is flushed.
void course_write(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

// Reports every failure before returning, not just the first. The caller has to merge the result
// with its own status.
int course_read_failures(const std::vector<ReadFailure>& failures) {
  for (const ReadFailure& r : failures)
    course_say(message_format(_("%s: cannot be read: %s"), r.file.c_str(), std::strerror(r.err)));
  return failures.empty() ? COURSE_EXIT_CLEAN : COURSE_EXIT_FINDINGS;
}

std::string course_shown_path(const std::string& dir, const std::string& name) {
  // The empty test also guards back() below. "kurs" and "kurs/" both give "kurs/A.stu" for
  // "A.stu".
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool course_lesson_name(std::string* name) {
  // The name is shortened even when the result is false, so a caller that wants to quote what the
  // user typed must keep a copy. ".alb" alone becomes empty and is refused.
  if (has_alb_extension(*name)) name->resize(name->size() - 4);
  return !name->empty() && name->find('/') == std::string::npos;
}
