// The command line the programs share: one parser over a table of options,
// --help and --version on standard output, usage errors on standard error
// in one wording with exit status 2, messages in the form
// "program: FILE: cause", and going into a course folder. All of it runs
// before any screen or window starts, so it needs neither a terminal nor a
// display.
//
// Index
//   - Programs and exit statuses
//   - Option tables and the parser
//   - Reading what was given
//   - Messages and the course folder
#pragma once
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Programs and exit statuses

enum { CLI_EXIT_OK = 0, CLI_EXIT_FAILURE = 1, CLI_EXIT_USAGE = 2 };

struct CliProgram {
  const char* name;   // "tutor"
  const char* usage;  // the synopsis: "Usage: ...\n  or:  ...\n"
  const char* help;   // the rest of --help: what it does, its files, exit status
};

// ---------------------------------------------------------------------------
// Option tables and the parser
//
// Options are "--name", "--name=value", "--name value", and where an option
// has a letter "-x", "-x value" or "-xvalue"; they may stand before, between
// and after the operands. "--" ends the options; "-" alone is an operand.
// --help, -h and --version belong to every program and are in no table.

enum {
  CLI_OPTIONS_MAX = 16,  // options in one table
  CLI_ANY = -1,          // CliSyntax::max_operands: no limit
};

enum CliOptionFlags {
  CLI_REPEATS = 1 << 0,      // may be given more than once; every value is kept
  CLI_EMPTY_VALUE = 1 << 1,  // its value may be the empty text
};

struct CliOption {
  const char* name;   // the long name without "--": "new-course"
  char letter;        // the short name ('o' for "-o"), or 0 for none
  const char* value;  // what its value is, as the usage names it ("DIR"); nullptr: it takes none
  unsigned flags;     // CliOptionFlags
};

// What one program, or one command of a program, takes.
struct CliSyntax {
  const CliOption* options = nullptr;
  int option_count = 0;
  const char* operands = "";     // as the usage writes them: "[DIR]", "LESSON [DIR]", "[DIR | FILE ...]"
  int min_operands = 0;          // the first min_operands words of `operands` must be given
  int max_operands = 0;          // CLI_ANY for no limit
  bool stop_at_operand = false;  // the first operand and all after it are operands (a command's name)
};

enum CliAction { CLI_RUN, CLI_SHOW_HELP, CLI_SHOW_VERSION, CLI_USAGE_ERROR };

struct CliParse {
  const CliSyntax* syntax = nullptr;
  CliAction action = CLI_RUN;
  std::string error;                                 // with CLI_USAGE_ERROR: what was wrong
  int given[CLI_OPTIONS_MAX] = {};                   // how often each option of the table came
  std::vector<std::string> values[CLI_OPTIONS_MAX];  // the values of each, in the order given
  std::vector<std::string> operands;
  int operand_index = 0;  // with stop_at_operand: argv's index of the first operand (0: none)
};

// Reads argv[first..argc-1] by the table. Stops at the first --help or
// --version (CLI_SHOW_HELP, CLI_SHOW_VERSION) or at the first usage error
// (CLI_USAGE_ERROR, the message without the program's name in `error`).
CliParse cli_parse(const CliSyntax& syntax, int argc, char** argv, int first = 1);

// cli_parse, then what its action asks: the help or the version on standard
// output (returns CLI_EXIT_OK), a usage error on standard error (returns
// CLI_EXIT_USAGE, the message after "<command>: " when command is given),
// or -1 (CLI_GO_ON) when the program goes on with *out.
enum { CLI_GO_ON = -1 };
int cli_read(const CliProgram& p, const CliSyntax& syntax, int argc, char** argv, CliParse* out, int first = 1,
             const char* command = nullptr);

// The synopsis after the program's (or command's) name: the operands, then
// each option as "[--name VALUE]", "[-x VALUE]" or "[--flag]".
std::string cli_synopsis(const CliSyntax& syntax);

// ---------------------------------------------------------------------------
// Reading what was given (`name` is the long name of an option of the table)

// How often the option was given.
int cli_given(const CliParse& r, const char* name);
// The option's value (the last one given), or the empty text.
const std::string& cli_value(const CliParse& r, const char* name);
// Every value of a CLI_REPEATS option, in order.
const std::vector<std::string>& cli_values(const CliParse& r, const char* name);

// ---------------------------------------------------------------------------
// Messages and the course folder

// "tutor (switching-course) 1.0.0" on standard output.
void cli_print_version(const CliProgram& p);
// The usage and the help text on standard output.
void cli_print_help(const CliProgram& p);
// "<name>: <message>" and "Try '<name> --help' for more information." on
// standard error. Returns CLI_EXIT_USAGE.
int cli_usage_error(const CliProgram& p, std::string_view message);
// "<name>: <what>: <cause of err>" on standard error.
void cli_report(const CliProgram& p, std::string_view what, int err);
// "<name>: <message>" on standard error.
void cli_say(const CliProgram& p, std::string_view message);

// Makes `dir` the current folder. A folder that is missing, no folder, or
// cannot be read is reported as "<name>: DIR: cause" and gives false.
bool cli_enter_folder(const CliProgram& p, const std::string& dir);
// True when `path` names a folder (a link to one included).
bool cli_is_folder(const std::string& path);
// A path given on the command line made to hold after cli_enter_folder:
// a relative one gets the current folder put before it; an empty or an
// absolute one stays. Returns 0, or the errno of asking for the current
// folder (the path then stays as it was).
int cli_path_from_here(std::string* path);
