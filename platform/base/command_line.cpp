#include "platform/base/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/build_info.h"
#include "platform/base/messages.h"

// ---------------------------------------------------------------------------
// The parser

// Options past CLI_OPTIONS_MAX have no place in CliParse: never found.
static int cli_option_count(const CliSyntax& s) {
  // The assert stops a debug build on an oversized table; with asserts compiled out, the clamp
  // keeps every index inside given and values.
  assert(s.option_count <= CLI_OPTIONS_MAX);
  return s.option_count < CLI_OPTIONS_MAX ? s.option_count : CLI_OPTIONS_MAX;
}

static const CliOption* cli_find_long(const CliSyntax& s, std::string_view name) {
  for (int i = 0; i < cli_option_count(s); ++i)
    if (name == s.options[i].name) return &s.options[i];
  return nullptr;
}

static const CliOption* cli_find_letter(const CliSyntax& s, char letter) {
  for (int i = 0; i < cli_option_count(s); ++i)
    if (s.options[i].letter != 0 && s.options[i].letter == letter) return &s.options[i];
  return nullptr;
}

// The constant false lets callers fail and leave in one statement.
static bool cli_fail(CliParse* r, std::string message) {
  r->action = CLI_USAGE_ERROR;
  r->error = std::move(message);
  return false;
}

// One option given, `spelled` as the user wrote its name ("--output", "-o").
static bool cli_take(CliParse* r, const CliOption* opt, const std::string& spelled, std::string_view value) {
  int at = int(opt - r->syntax->options);
  // A value given twice would silently lose one of them; a flag given twice
  // loses nothing.
  if (opt->value && r->given[at] > 0 && !(opt->flags & CLI_REPEATS))
    return cli_fail(r, message_format(_("option '%s' given more than once"), spelled.c_str()));
  if (opt->value && value.empty() && !(opt->flags & CLI_EMPTY_VALUE))
    return cli_fail(r, message_format(_("option '%s' requires a non-empty argument"), spelled.c_str()));
  ++r->given[at];
  if (opt->value) r->values[at].emplace_back(value);
  return true;
}

// "--name", "--name=value" or "--name value" at argv[*i].
static bool cli_long(CliParse* r, int argc, char** argv, int* i) {
  std::string_view arg = argv[*i];
  std::string_view body = arg.substr(2);
  size_t eq = body.find('=');
  std::string_view name = body.substr(0, eq);
  bool attached = eq != std::string_view::npos;
  std::string spelled = "--" + std::string(name);
  if (name == "help" || name == "version") {
    if (attached) return cli_fail(r, message_format(_("option '%s' doesn't allow an argument"), spelled.c_str()));
    r->action = name == "help" ? CLI_SHOW_HELP : CLI_SHOW_VERSION;
    return false;
  }
  const CliOption* opt = cli_find_long(*r->syntax, name);
  if (!opt) return cli_fail(r, message_format(_("unrecognized option '%s'"), std::string(arg).c_str()));
  if (!opt->value) {
    if (attached) return cli_fail(r, message_format(_("option '%s' doesn't allow an argument"), spelled.c_str()));
    return cli_take(r, opt, spelled, {});
  }
  if (attached) return cli_take(r, opt, spelled, body.substr(eq + 1));
  if (*i + 1 >= argc) return cli_fail(r, message_format(_("option '%s' requires an argument"), spelled.c_str()));
  return cli_take(r, opt, spelled, argv[++*i]);
}

// "-x", "-xvalue" or "-x value" at argv[*i]; letters without values may
// stand together ("-ab").
static bool cli_short(CliParse* r, int argc, char** argv, int* i) {
  std::string_view arg = argv[*i];
  for (size_t j = 1; j < arg.size(); ++j) {
    char c = arg[j];
    if (c == 'h') {
      r->action = CLI_SHOW_HELP;
      return false;
    }
    const CliOption* opt = cli_find_letter(*r->syntax, c);
    if (!opt) return cli_fail(r, message_format(_("invalid option -- '%c'"), c));
    std::string spelled = std::string("-") + c;
    if (!opt->value) {
      if (!cli_take(r, opt, spelled, {})) return false;
      continue;
    }
    if (j + 1 < arg.size()) return cli_take(r, opt, spelled, arg.substr(j + 1));
    if (*i + 1 >= argc) return cli_fail(r, message_format(_("option requires an argument -- '%c'"), c));
    return cli_take(r, opt, spelled, argv[++*i]);
  }
  return true;
}

// The word of the operands' synopsis at `index` ("LESSON" of "LESSON [DIR]").
static std::string cli_operand_word(const char* operands, size_t index) {
  std::string_view s = operands ? operands : "";
  for (size_t k = 0;; ++k) {
    while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
    size_t end = s.find(' ');
    // An index past the last word yields the last word, and empty operands yield the empty text,
    // so the loop always ends.
    if (k == index || end == std::string_view::npos) return std::string(s.substr(0, end));
    s.remove_prefix(end);
  }
}

CliParse cli_parse(const CliSyntax& syntax, int argc, char** argv, int first) {
  CliParse r;
  r.syntax = &syntax;
  bool options = true;
  for (int i = first; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (!options || arg.size() < 2 || arg[0] != '-') {
      if (syntax.stop_at_operand && r.operands.empty()) {
        r.operand_index = i;
        for (int k = i; k < argc; ++k) r.operands.emplace_back(argv[k]);
        break;
      }
      r.operands.emplace_back(arg);
      continue;
    }
    bool ok = arg[1] == '-' ? cli_long(&r, argc, argv, &i) : cli_short(&r, argc, argv, &i);
    if (!ok) return r;
  }
  int n = int(r.operands.size());
  if (n < syntax.min_operands) cli_fail(&r, message_format(_("missing operand %s"), cli_operand_word(syntax.operands, size_t(n)).c_str()));
  else if (syntax.max_operands != CLI_ANY && n > syntax.max_operands)
    cli_fail(&r, message_format(_("unexpected argument '%s'"), r.operands[size_t(syntax.max_operands)].c_str()));
  return r;
}

// The return value is an exit status unless it is CLI_GO_ON, which is negative and so cannot be
// mistaken for one. *out is filled in every case.
int cli_read(const CliProgram& p, const CliSyntax& syntax, int argc, char** argv, CliParse* out, int first,
             const char* command) {
  *out = cli_parse(syntax, argc, argv, first);
  switch (out->action) {
    case CLI_SHOW_HELP:
      cli_print_help(p);
      return CLI_EXIT_OK;
    case CLI_SHOW_VERSION:
      cli_print_version(p);
      return CLI_EXIT_OK;
    case CLI_USAGE_ERROR:
      return cli_usage_error(p, command ? std::string(command) + ": " + out->error : out->error);
    case CLI_RUN:
      break;
  }
  return CLI_GO_ON;
}

std::string cli_synopsis(const CliSyntax& s) {
  std::string out = s.operands ? s.operands : "";
  for (int i = 0; i < s.option_count; ++i) {
    const CliOption& o = s.options[i];
    if (!out.empty()) out += ' ';
    // The letter wins over the long name: operands "LESSON" and an option o with value "FILE" give
    // "LESSON [-o FILE]".
    out += o.letter ? std::string("[-") + o.letter : std::string("[--") + o.name;
    if (o.value) out += std::string(" ") + o.value;
    out += ']';
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading what was given

// The option's place in the table; -1 for a name the table lacks (a
// programmer's slip: such an option is never given).
static int cli_index(const CliParse& r, const char* name) {
  const CliOption* opt = r.syntax ? cli_find_long(*r.syntax, name) : nullptr;
  assert(opt && "the option is in the table");
  return opt ? int(opt - r.syntax->options) : -1;
}

int cli_given(const CliParse& r, const char* name) {
  int at = cli_index(r, name);
  return at < 0 ? 0 : r.given[at];
}

// The reference points into r, or to a static empty list if the name is unknown, so it must not
// outlive r.
const std::vector<std::string>& cli_values(const CliParse& r, const char* name) {
  static const std::vector<std::string> none;
  int at = cli_index(r, name);
  return at < 0 ? none : r.values[at];
}

const std::string& cli_value(const CliParse& r, const char* name) {
  static const std::string none;
  const std::vector<std::string>& v = cli_values(r, name);
  return v.empty() ? none : v.back();
}

// ---------------------------------------------------------------------------
// Messages and the course folder

static void cli_write(FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

void cli_print_version(const CliProgram& p) {
  std::printf("%s (%s) %s\n", p.name, PACKAGE_NAME, PACKAGE_VERSION);
}

// A program's texts are marked N_() in its table and translated here.
void cli_print_help(const CliProgram& p) {
  cli_write(stdout, _(p.usage));
  std::fputc('\n', stdout);
  cli_write(stdout, _(p.help));
}

int cli_usage_error(const CliProgram& p, std::string_view message) {
  std::fprintf(stderr, "%s: ", p.name);
  cli_write(stderr, message);
  std::fputc('\n', stderr);
  std::fprintf(stderr, _("Try '%s --help' for more information.\n"), p.name);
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

bool cli_enter_folder(const CliProgram& p, const std::string& dir) {
  // chdir alone would take a folder that can be entered but not listed;
  // the programs look files up by listing the folder.
  if (chdir(dir.c_str()) != 0 || access(".", R_OK | X_OK) != 0) {
    // errno comes from whichever call failed: access is skipped when chdir fails, and it tests
    // ".", so it has to come second.
    cli_report(p, dir, errno);
    return false;
  }
  return true;
}

bool cli_is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int cli_path_from_here(std::string* path) {
  char here[4096];
  if (!getcwd(here, sizeof here)) return errno;
  if (!path->empty() && (*path)[0] != '/') *path = std::string(here) + "/" + *path;
  return 0;
}
