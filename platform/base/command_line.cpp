#include "platform/base/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/build_info.h"

static void cli_write(FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

void cli_print_version(const CliProgram& p) {
  std::printf("%s (%s) %s\n", p.name, PACKAGE_NAME, PACKAGE_VERSION);
}

void cli_print_help(const CliProgram& p) {
  cli_write(stdout, p.usage);
  std::fputc('\n', stdout);
  cli_write(stdout, p.help);
}

int cli_usage_error(const CliProgram& p, std::string_view message) {
  std::fprintf(stderr, "%s: ", p.name);
  cli_write(stderr, message);
  std::fputc('\n', stderr);
  cli_write(stderr, p.usage);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", p.name);
  return CLI_EXIT_USAGE;
}

void cli_report(const CliProgram& p, std::string_view what, int err) {
  std::fprintf(stderr, "%s: ", p.name);
  cli_write(stderr, what);
  std::fprintf(stderr, ": %s\n", std::strerror(err));
}

void cli_say(const CliProgram& p, std::string_view message) {
  std::fprintf(stderr, "%s: ", p.name);
  cli_write(stderr, message);
  std::fputc('\n', stderr);
}

CliArgs cli_args(int argc, char** argv) {
  CliArgs a;
  a.argc = argc;
  a.argv = argv;
  return a;
}

CliArg cli_next(CliArgs* a) {
  CliArg arg;
  if (a->next >= a->argc) return arg;
  std::string_view s = a->argv[a->next++];
  arg.text = s;
  if (!a->options_done && s == "--") {
    a->options_done = true;
    return cli_next(a);
  }
  if (a->options_done || s.size() < 2 || s[0] != '-') {
    arg.kind = CLI_OPERAND;
    arg.value = s;
    return arg;
  }
  if (s[1] != '-') {
    arg.kind = CLI_SHORT_OPTION;
    arg.name = s.substr(1);
    return arg;
  }
  arg.kind = CLI_OPTION;
  std::string_view body = s.substr(2);
  size_t eq = body.find('=');
  arg.name = body.substr(0, eq);
  if (eq != std::string_view::npos) {
    arg.value = body.substr(eq + 1);
    arg.has_value = true;
  }
  return arg;
}

bool cli_option_value(CliArgs* a, const CliArg& opt, std::string* value) {
  if (opt.has_value) {
    *value = std::string(opt.value);
    return true;
  }
  if (a->next >= a->argc) return false;
  *value = a->argv[a->next++];
  return true;
}

bool cli_enter_folder(const CliProgram& p, const std::string& dir) {
  // chdir alone would take a folder that can be entered but not listed;
  // the programs look files up by listing the folder.
  if (chdir(dir.c_str()) != 0 || access(".", R_OK | X_OK) != 0) {
    cli_report(p, dir, errno);
    return false;
  }
  return true;
}
