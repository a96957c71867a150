// The programs' one command-line parser over a table of every kind of
// option: values attached, apart and after a letter, "--", operands around
// options, repeats, empty values, and each usage error in its wording.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "tests/support/child_run.h"

namespace {

// Runs cli_parse and cli_synopsis against two syntaxes: SYNTAX, which accepts options before,
// between and after its operands, and TOP, which stops reading options at its first operand. parse
// builds an argv from a list of strings, and shown flattens the result into one string, so a case
// is just arguments and the expected text. The last parsing test hands a single argv from TOP to
// SYNTAX, as a program with commands would. Table order matters here, because both shown and the
// synopsis list options in that order.
const CliOption OPTIONS[] = {
    {"csv", 0, nullptr, 0},
    {"verbose", 'v', nullptr, 0},
    {"output", 'o', "FILE", 0},
    {"origin", 0, "URL", CLI_REPEATS},
    {"password", 0, "PASSWORD", CLI_EMPTY_VALUE},
};
// option_count is written by hand and has to follow OPTIONS. The first word of operands, LESSON,
// is also the name expected in the missing-operand error.
const CliSyntax SYNTAX = {
    .options = OPTIONS, .option_count = 5, .operands = "LESSON [DIR]", .min_operands = 1, .max_operands = 2};
// A program whose first operand names a command: what follows is the command's.
const CliSyntax TOP = {
    .operands = "COMMAND [ARGUMENTS]", .min_operands = 1, .max_operands = CLI_ANY, .stop_at_operand = true};

// args is taken by value because the program name is inserted and the parser needs writable
// strings. The insertion comes before any data() pointer is taken, since it may move the strings.
CliParse parse(const CliSyntax& syntax, std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count comes from args, not argv, so the closing null pointer is not counted as an
  // argument.
  return cli_parse(syntax, int(args.size()), argv.data());
}

// What a parse found, in one line: "csv=1 output=[a] operands=[L D]".
std::string shown(const CliParse& r) {
  // Help, version and errors return early, so those cases say nothing about which options or
  // operands were collected.
  switch (r.action) {
    case CLI_SHOW_HELP: return "help";
    case CLI_SHOW_VERSION: return "version";
    case CLI_USAGE_ERROR: return "error: " + r.error;
    case CLI_RUN: break;
  }
  std::string out;
  for (int i = 0; i < r.syntax->option_count; ++i) {
    const CliOption& o = r.syntax->options[i];
    // Skipping absent options makes an exact match also prove that no other option was recorded.
    if (cli_given(r, o.name) == 0) continue;
    out += std::string(o.name) + "=";
    // A flag has no value name and prints its count, so two --csv give "csv=2". Options with
    // values print each one in brackets, so an empty password shows as "password=[]" and stays
    // distinct from one not given.
    if (!o.value) out += std::to_string(cli_given(r, o.name));
    for (const std::string& v : cli_values(r, o.name)) out += "[" + v + "]";
    out += " ";
  }
  out += "operands=[";
  for (size_t i = 0; i < r.operands.size(); ++i) out += (i ? " " : "") + r.operands[i];
  return out + "]";
}

// args leaves out the program name, which parse adds; result must match the text from shown
// exactly, spaces included.
struct ParseCase {
  const char* what;
  std::vector<std::string> args;
  const char* result;
};

TEST(CommandLine, ParsesByTheTable) {
  const ParseCase cases[] = {
      // Operands alone, and options around them.
      {"one operand", {"L"}, "operands=[L]"},
      {"two operands", {"L", "D"}, "operands=[L D]"},
      {"flag after operands", {"L", "D", "--csv"}, "csv=1 operands=[L D]"},
      {"flag between operands", {"L", "--csv", "D"}, "csv=1 operands=[L D]"},
      {"dash alone is an operand", {"-", "L"}, "operands=[- L]"},
      // Values.
      {"value attached", {"--output=a.txt", "L"}, "output=[a.txt] operands=[L]"},
      {"value apart", {"--output", "a.txt", "L"}, "output=[a.txt] operands=[L]"},
      {"value with '='", {"--output=a=b", "L"}, "output=[a=b] operands=[L]"},
      {"value after a letter", {"-o", "a.txt", "L"}, "output=[a.txt] operands=[L]"},
      {"value joined to a letter", {"-oa.txt", "L"}, "output=[a.txt] operands=[L]"},
      {"letters together", {"-vo", "a.txt", "L"}, "verbose=1 output=[a.txt] operands=[L]"},
      {"a value that looks like an option", {"--output", "--csv", "L"}, "output=[--csv] operands=[L]"},
      {"empty value where allowed", {"--password=", "L"}, "password=[] operands=[L]"},
      {"empty value apart where allowed", {"--password", "", "L"}, "password=[] operands=[L]"},
      // "--" ends the options.
      {"options end at --", {"--", "--csv", "-o"}, "operands=[--csv -o]"},
      {"-- after an option", {"--csv", "--", "-L"}, "csv=1 operands=[-L]"},
      {"only the first -- is special", {"--", "L", "--"}, "operands=[L --]"},
      // Repeats: values kept, or refused where one would be lost.
      {"repeatable option", {"--origin=a", "--origin", "b", "L"}, "origin=[a][b] operands=[L]"},
      {"flag twice", {"--csv", "L", "--csv"}, "csv=2 operands=[L]"},
      {"value twice", {"--output=a", "--output=b", "L"}, "error: option '--output' given more than once"},
      {"value twice, long and short", {"--output=a", "-o", "b", "L"}, "error: option '-o' given more than once"},
      // Usage errors.
      {"unknown option", {"--bogus", "L"}, "error: unrecognized option '--bogus'"},
      {"unknown option with a value", {"--bogus=1", "L"}, "error: unrecognized option '--bogus=1'"},
      {"a prefix is not the option", {"--out=a", "L"}, "error: unrecognized option '--out=a'"},
      {"unknown letter", {"-x", "L"}, "error: invalid option -- 'x'"},
      {"unknown letter after a known one", {"-vx", "L"}, "error: invalid option -- 'x'"},
      {"missing value", {"L", "--output"}, "error: option '--output' requires an argument"},
      {"missing value after a letter", {"L", "-o"}, "error: option requires an argument -- 'o'"},
      {"empty value", {"--output=", "L"}, "error: option '--output' requires a non-empty argument"},
      {"value to a flag", {"--csv=yes", "L"}, "error: option '--csv' doesn't allow an argument"},
      {"missing operand", {"--csv"}, "error: missing operand LESSON"},
      {"no arguments", {}, "error: missing operand LESSON"},
      {"extra operand", {"L", "D", "X"}, "error: unexpected argument 'X'"},
      {"the first of the surplus operands is named", {"L", "D", "X", "Y"}, "error: unexpected argument 'X'"},
      {"an error stops the reading", {"--bogus", "--help"}, "error: unrecognized option '--bogus'"},
      // --help, -h and --version belong to every program.
      {"help", {"--help"}, "help"},
      {"help wins over what follows", {"--help", "--bogus"}, "help"},
      {"help wins over missing operands", {"-h"}, "help"},
      {"help among letters", {"-vh"}, "help"},
      {"version", {"L", "--version"}, "version"},
      {"help takes no value", {"--help=me"}, "error: option '--help' doesn't allow an argument"},
      {"version takes no value", {"--version=2"}, "error: option '--version' doesn't allow an argument"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(shown(parse(SYNTAX, c.args)), c.result) << c.what;
}

TEST(CommandLine, ACommandTakesTheRest) {
  CliParse r = parse(TOP, {"grades", "--bogus", "--help"});
  EXPECT_EQ(shown(r), "operands=[grades --bogus --help]");
  // The index counts from the start of argv, where "prog" is 0, so "grades" is 1.
  EXPECT_EQ(r.operand_index, 1);
  // Before the command, the program's own options.
  EXPECT_EQ(shown(parse(TOP, {"--version", "grades"})), "version");
  // TOP declares no options, so even --csv, which SYNTAX knows, is refused before the command.
  EXPECT_EQ(shown(parse(TOP, {"--csv", "grades"})), "error: unrecognized option '--csv'");
  EXPECT_EQ(shown(parse(TOP, {})), "error: missing operand COMMAND");
  // The command's own arguments from where it begins.
  std::vector<std::string> args = {"prog", "--", "grades", "L", "-o", "x"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CliParse top = cli_parse(TOP, int(args.size()), argv.data());
  // "--" takes slot 1, which puts the command at 2. The check is fatal because the next parse
  // starts from this index.
  ASSERT_EQ(top.operand_index, 2);
  // Starting at 3 leaves L, -o and x. The "--" before the command belongs to the first parse only,
  // so -o is still read as an option here.
  CliParse cmd = cli_parse(SYNTAX, int(args.size()), argv.data(), top.operand_index + 1);
  EXPECT_EQ(shown(cmd), "output=[x] operands=[L]");
}

TEST(CommandLine, SynopsisFromTheTable) {
  // An option with a letter is shown by that letter alone, the others by their long name, and a
  // value name follows where there is one.
  EXPECT_EQ(cli_synopsis(SYNTAX), "LESSON [DIR] [--csv] [-v] [-o FILE] [--origin URL] [--password PASSWORD]");
  const CliSyntax bare = {};
  EXPECT_EQ(cli_synopsis(bare), "");
  const CliOption one[] = {{"xlsx", 0, "FILE", 0}};
  const CliSyntax no_operands = {.options = one, .option_count = 1, .operands = nullptr};
  // With null operands the text begins directly at the first option, without a leading space.
  EXPECT_EQ(cli_synopsis(no_operands), "[--xlsx FILE]");
}

// Going into the course folder: a folder that can be entered but not listed
// is refused, as every file there is found by listing it; so are a missing
// folder and a file. The check runs in a child as a user without rights
// of its own (the tests may run as root, whom no mode keeps out).
TEST(CommandLine, EnteringAFolderThatCannotBeListedIsRefused) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0311), 0);
  ASSERT_EQ(mkdir(dir.file("open").c_str(), 0755), 0);
  ASSERT_TRUE(dir.write_file("file", "x"));
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  const CliProgram p = {"prog", "", ""};
  struct Case {
    const char* name;
    bool entered;
    int err;
  } cases[] = {{"open", true, 0}, {"closed", false, EACCES}, {"missing", false, ENOENT}, {"file", false, ENOTDIR}};
  for (const Case& c : cases) {
    std::string path = dir.file(c.name), out;
    int status = run_in_child(dir.path.c_str(), [&] {
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      _exit(cli_enter_folder(p, path) ? 0 : 1);
    }, &out);
    EXPECT_EQ(status, c.entered ? 0 : 1) << c.name << ": " << out;
    EXPECT_EQ(out, c.entered ? "" : "prog: " + path + ": " + strerror(c.err) + "\n") << c.name;
  }
}

// A path given before going into the course folder still names the same
// file after it; a folder is told from a file and from nothing.
TEST(CommandLine, PathsGivenBeforeEnteringTheFolder) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_TRUE(dir.write_file("file", "x"));
  std::string out;
  int status = run_in_child(dir.path.c_str(), [&] {
    std::string rel = "out.html", abs = "/tmp/x.html", none;
    bool ok = cli_path_from_here(&rel) == 0 && cli_path_from_here(&abs) == 0 && cli_path_from_here(&none) == 0;
    ok = ok && rel == dir.file("out.html") && abs == "/tmp/x.html" && none.empty();
    ok = ok && cli_is_folder("sub") && cli_is_folder(".") && !cli_is_folder("file") && !cli_is_folder("missing");
    _exit(ok ? 0 : 1);
  }, &out);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
