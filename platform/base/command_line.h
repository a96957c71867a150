// The command line the programs share: --help and --version on standard
// output, usage errors on standard error with exit status 2, messages in
// the form "program: FILE: cause", and going into a course folder. All of
// it runs before any screen or window starts, so it needs neither a
// terminal nor a display.
#pragma once
#include <string>
#include <string_view>

enum { CLI_EXIT_OK = 0, CLI_EXIT_FAILURE = 1, CLI_EXIT_USAGE = 2 };

struct CliProgram {
  const char* name;   // "tutor"
  const char* usage;  // the synopsis: "Usage: ...\n  or:  ...\n"
  const char* help;   // the rest of --help: what it does, its files, exit status
};

// "tutor (switching-course) 1.0.0" on standard output.
void cli_print_version(const CliProgram& p);
// The usage and the help text on standard output.
void cli_print_help(const CliProgram& p);
// "<name>: <message>", the usage and a pointer to --help on standard error.
// Returns CLI_EXIT_USAGE.
int cli_usage_error(const CliProgram& p, std::string_view message);
// "<name>: <what>: <cause of err>" on standard error.
void cli_report(const CliProgram& p, std::string_view what, int err);
// "<name>: <message>" on standard error.
void cli_say(const CliProgram& p, std::string_view message);

// Walking the arguments: long options ("--name" or "--name=value") and
// operands; "--" ends the options, and "-" alone is an operand.
struct CliArgs {
  int argc = 0;
  char** argv = nullptr;
  int next = 1;
  bool options_done = false;
};

enum CliArgKind { CLI_END, CLI_OPTION, CLI_OPERAND, CLI_SHORT_OPTION };

struct CliArg {
  CliArgKind kind = CLI_END;
  std::string_view text;   // the whole argument as given
  std::string_view name;   // an option's name without "--" and "=value"
  std::string_view value;  // an operand, or an option's "=value" part
  bool has_value = false;  // the option was given as "--name=value"
};

CliArgs cli_args(int argc, char** argv);
CliArg cli_next(CliArgs* a);
// The value of an option that takes one: its "=value" part or the next
// argument. False when there is none.
bool cli_option_value(CliArgs* a, const CliArg& opt, std::string* value);

// Makes `dir` the current folder. A folder that is missing, no folder, or
// cannot be read is reported as "<name>: DIR: cause" and gives false.
bool cli_enter_folder(const CliProgram& p, const std::string& dir);
