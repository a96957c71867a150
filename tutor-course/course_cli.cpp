// The commands of tutor-course, each reading its arguments and printing
// its output: text in the locale's character set, CSV and exported files
// in UTF-8.
#include "tutor-course/course_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/build_info.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/locale_text.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_convert.h"
#include "tutor-course/course_grades_xlsx.h"
#include "tutor-course/course_results.h"
#include "tutor-course/report_cli.h"

namespace {

enum { EXIT_CLEAN = 0, EXIT_FINDINGS = 1, EXIT_USAGE = 2 };

const char PROGRAM[] = "tutor-course";

const char USAGE[] =
    "Usage: tutor-course COMMAND [ARGUMENTS]\n"
    "The teacher's tools for a tutor course folder.\n"
    "\n"
    "  check [DIR | FILE ...]          check the lessons, catalogue, PAROL.AOS and\n"
    "                                  results files of a folder (default: the\n"
    "                                  current one); a FILE not named *.alb is a\n"
    "                                  UTF-8 lesson source, read as import reads it\n"
    "  import FILE.txt [-o NAME.alb]   UTF-8 text to a CP866 CR LF lesson or catalogue,\n"
    "                                  written only when check finds no error in it\n"
    "  export NAME.alb                 a lesson or catalogue as UTF-8 with LF line ends\n"
    "  grades [DIR] [--csv] [--xlsx FILE]\n"
    "                                  one row per results file, oldest first; --xlsx\n"
    "                                  also writes them as a spreadsheet workbook\n"
    "  answers LESSON [DIR] [--csv]    every recorded answer of a lesson judged again\n"
    "                                  with today's keys, wrong answers first\n"
    "  report [DIR] [LESSON...] [-o FILE.html] [--csv FILE]\n"
    "                                  how each question worked: one HTML page (default\n"
    "                                  report.html), the question table as CSV\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "A new course folder is made with 'tutor --new-course DIR'.\n"
    "Exit status: 0 clean, 1 findings or a failure, 2 a usage error.\n"
    "See tutor-course(1).\n";

std::string g_charset;

// A line of UTF-8 text for the terminal, in the locale's character set.
void say(FILE* to, const std::string& utf8) {
  std::string line = utf8_to_charset(utf8, g_charset);
  std::fwrite(line.data(), 1, line.size(), to);
}

void fail(const std::string& text) { say(stderr, std::string(PROGRAM) + ": " + text + "\n"); }

int usage_error(const std::string& text) {
  fail(text);
  say(stderr, "Try 'tutor-course --help' for more information.\n");
  return EXIT_USAGE;
}

void write_raw(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

bool ends_with_alb(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".ALB";
}

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Into a course folder given on the command line; false (said) when it
// cannot be entered.
bool enter_folder(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) == 0) return true;
  fail(dir + ": " + strerror(errno));
  return false;
}

// A file of a folder given on the command line, as the user can open it
// from where they ran the command.
std::string shown_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

void print_findings(const Findings& f) {
  for (const Finding& x : f.list) say(stderr, finding_line(x) + "\n");
}

// Arguments after the command: options taken out, the rest in order.
struct Args {
  std::vector<std::string> words;
  bool csv = false;
  std::string output;  // -o
  bool has_output = false;
  std::string xlsx;    // --xlsx FILE
  bool has_xlsx = false;
  std::string bad;     // an unknown option
};

Args parse_args(int argc, char** argv, bool allow_csv, bool allow_output, bool allow_xlsx = false) {
  Args a;
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    if (options && s == "--") {
      options = false;
    } else if (options && allow_csv && s == "--csv") {
      a.csv = true;
    } else if (options && allow_output && (s == "-o" || s == "--output")) {
      if (i + 1 >= argc) a.bad = s + " needs a file name";
      else a.output = argv[++i], a.has_output = true;
    } else if (options && allow_xlsx && (s == "--xlsx" || s.rfind("--xlsx=", 0) == 0)) {
      if (s.size() > 7) a.xlsx = s.substr(7), a.has_xlsx = true;
      else if (i + 1 >= argc) a.bad = s + " needs a file name";
      else a.xlsx = argv[++i], a.has_xlsx = true;
      if (a.has_xlsx && a.xlsx.empty() && a.bad.empty()) a.bad = "--xlsx needs a file name";
    } else if (options && s.size() > 1 && s[0] == '-') {
      if (a.bad.empty()) a.bad = "unknown option '" + s + "'";
    } else {
      a.words.push_back(s);
    }
  }
  return a;
}

// ---------------------------------------------------------------------------
// Commands

int cmd_check(const Args& a) {
  Findings f;
  if (a.words.empty()) check_folder(".", "", &f);
  for (const std::string& w : a.words) {
    if (is_folder(w)) {
      std::string shown = w == "." ? "" : (w.back() == '/' ? w : w + "/");
      check_folder(w, shown, &f);
    } else {
      check_file(w, &f);
    }
  }
  print_findings(f);
  return f.list.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

std::string import_target(const std::string& input, const Args& a) {
  std::string out;
  if (a.has_output) {
    out = a.output;
  } else {
    size_t slash = input.rfind('/');
    out = slash == std::string::npos ? input : input.substr(slash + 1);
    size_t dot = out.rfind('.');
    if (dot != std::string::npos && dot > 0) out.resize(dot);
  }
  if (!ends_with_alb(out)) out += ".alb";
  return out;
}

int cmd_import(const Args& a) {
  if (a.words.size() != 1) return usage_error("import takes one text file");
  const std::string& input = a.words[0];
  std::string target = import_target(input, a);
  std::string text;
  if (int err = read_whole_file(input, &text)) {
    fail(input + ": " + strerror(err));
    return EXIT_FINDINGS;
  }
  // What check says of the same file, line for line.
  std::string bytes;
  Findings f;
  check_source(input, text, is_catalogue_name(target), &f, &bytes);
  print_findings(f);
  if (f.errors > 0) {
    fail(target + " not written: " + std::to_string(f.errors) + (f.errors == 1 ? " error" : " errors"));
    return EXIT_FINDINGS;
  }
  if (int err = dos_replace(target, bytes)) {
    fail(target + ": " + strerror(err) + "; nothing was changed");
    return EXIT_FINDINGS;
  }
  return EXIT_CLEAN;
}

// A lesson or catalogue by name, with or without ".alb", any case.
std::string course_file_name(const std::string& name) {
  if (!dos_exists(name) && !ends_with_alb(name) && dos_exists(name + ".alb")) return name + ".alb";
  return name;
}

int cmd_export(const Args& a) {
  if (a.words.size() != 1) return usage_error("export takes one lesson or catalogue");
  std::string name = course_file_name(a.words[0]);
  std::string bytes;
  if (int err = read_whole_file(name, &bytes)) {
    fail(name + ": " + strerror(err));
    return EXIT_FINDINGS;
  }
  write_raw(export_text(bytes));
  return std::fflush(stdout) == 0 ? EXIT_CLEAN : EXIT_FINDINGS;
}

int report_failures(const std::vector<ReadFailure>& failures) {
  for (const ReadFailure& r : failures) fail(r.file + ": cannot be read: " + strerror(r.err));
  return failures.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

// A file named on the command line, as a path that still holds after the
// command has entered the course folder.
std::string path_from_here(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  char here[4096];
  if (!getcwd(here, sizeof here)) return name;
  return std::string(here) + "/" + name;
}

int cmd_grades(const Args& a) {
  if (a.words.size() > 1) return usage_error("grades takes at most one folder");
  std::string xlsx = path_from_here(a.xlsx);
  if (!a.words.empty() && !enter_folder(a.words[0])) return EXIT_FINDINGS;
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> entries = read_grade_entries(&failures);
  if (a.csv) write_raw(grades_csv(entries));
  else if (entries.empty()) fail("no results files (*.stu) in the folder");
  else if (!a.has_xlsx) say(stdout, grades_table(entries));
  int status = report_failures(failures);
  std::string cause;
  if (a.has_xlsx && !grades_xlsx(entries, xlsx, &cause)) {
    fail(a.xlsx + ": " + cause);
    status = EXIT_FINDINGS;
  }
  if (std::fflush(stdout) != 0) status = EXIT_FINDINGS;
  return status;
}

int cmd_answers(const Args& a) {
  if (a.words.empty() || a.words.size() > 2) return usage_error("answers takes a lesson name and at most one folder");
  std::string lesson = a.words[0];
  if (ends_with_alb(lesson)) lesson.resize(lesson.size() - 4);
  if (lesson.empty() || lesson.find('/') != std::string::npos)
    return usage_error("'" + a.words[0] + "' is no lesson name (a bare name as the catalogue has it)");
  if (a.words.size() == 2 && !enter_folder(a.words[1])) return EXIT_FINDINGS;
  std::string bytes;
  std::string file = lesson + ".alb";
  if (int err = read_whole_file(file, &bytes)) {
    fail(file + ": " + strerror(err));
    return EXIT_FINDINGS;
  }
  // The results files name the lesson in CP866, as the catalogue has it.
  std::string topic = utf8_to_cp866(lesson);
  std::vector<ReadFailure> failures;
  AnswerReport r = answers_report(topic, bytes, &failures);
  if (a.csv) write_raw(answers_csv(r));
  else if (r.files > 0) say(stdout, answers_table(r, bytes, shown_path(a.words.size() == 2 ? a.words[1] : "", dos_resolve(file))));
  if (r.files == 0) fail("no results file of the lesson " + lesson);
  int status = report_failures(failures);
  if (std::fflush(stdout) != 0) status = EXIT_FINDINGS;
  return status;
}

}  // namespace

int course_main(int argc, char** argv) {
  g_charset = locale_charset();
  if (argc < 2) return usage_error("a command is missing");
  std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(USAGE, stdout);
    return EXIT_CLEAN;
  }
  if (cmd == "--version") {
    std::printf("%s (%s) %s\n", PROGRAM, PACKAGE_NAME, PACKAGE_VERSION);
    return EXIT_CLEAN;
  }
  for (int i = 2; i < argc; ++i)
    if (std::string(argv[i]) == "--help") {
      std::fputs(USAGE, stdout);
      return EXIT_CLEAN;
    }
  if (cmd == "check" || cmd == "import" || cmd == "export" || cmd == "grades" || cmd == "answers") {
    Args a = parse_args(argc, argv, cmd == "grades" || cmd == "answers", cmd == "import", cmd == "grades");
    if (!a.bad.empty()) return usage_error(cmd + ": " + a.bad);
    if (cmd == "check") return cmd_check(a);
    if (cmd == "import") return cmd_import(a);
    if (cmd == "export") return cmd_export(a);
    if (cmd == "grades") return cmd_grades(a);
    return cmd_answers(a);
  }
  if (cmd == "report") return course_report(argc, argv);
  if (cmd == "new")
    return usage_error("a new course folder is made with 'tutor --new-course DIR', which copies the bundled course");
  return usage_error("unknown command '" + cmd + "'");
}
