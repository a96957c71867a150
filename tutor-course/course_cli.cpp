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

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/locale_text.h"
#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"
#include "tutor-course/course_convert.h"
#include "tutor-course/course_grades_xlsx.h"
#include "tutor-course/course_results.h"
#include "tutor/files/course_settings.h"

namespace {

enum { EXIT_CLEAN = 0, EXIT_FINDINGS = 1 };

const char PROGRAM[] = "tutor-course";

// A line of UTF-8 text for the terminal, in the locale's character set.
void say(FILE* to, const std::string& utf8) {
  static const std::string charset = locale_charset();
  std::string line = utf8_to_charset(utf8, charset);
  std::fwrite(line.data(), 1, line.size(), to);
}

void fail(const std::string& text) { say(stderr, std::string(PROGRAM) + ": " + text + "\n"); }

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

}  // namespace

// ---------------------------------------------------------------------------
// Commands

// What one operand of check covered, said when it gave no finding:
// "IKM.txt: 8 questions, no errors". Standard error, as the findings, so
// a script that reads standard output reads what it always did.
static std::string checked_line(const std::string& operand, bool folder, bool settings, const Findings& before,
                                const Findings& after) {
  int questions = after.questions - before.questions, topics = after.topics - before.topics;
  if (folder) {
    int lessons = after.lessons - before.lessons, results = after.results - before.results;
    return message_format(_("%s: %s, %s, %s, no errors"), operand.c_str(),
                          message_format(P_("%d lesson", "%d lessons", lessons), lessons).c_str(),
                          message_format(P_("%d question", "%d questions", questions), questions).c_str(),
                          message_format(P_("%d results file", "%d results files", results), results).c_str());
  }
  if (settings) return message_format(_("%s: no errors"), operand.c_str());
  if (topics > 0 || questions == 0)
    return message_format(_("%s: %s, no errors"), operand.c_str(),
                          message_format(P_("%d topic", "%d topics", topics), topics).c_str());
  return message_format(_("%s: %s, no errors"), operand.c_str(),
                        message_format(P_("%d question", "%d questions", questions), questions).c_str());
}

int course_check(const CliParse& a) {
  Findings f;
  std::vector<std::string> clean;
  std::vector<std::string> operands = a.operands;
  if (operands.empty()) operands.push_back(".");
  for (const std::string& w : operands) {
    Findings before = f;
    bool folder = is_folder(w);
    if (folder) {
      std::string shown = w == "." ? "" : (w.back() == '/' ? w : w + "/");
      check_folder(w, shown, &f);
    } else {
      check_file(w, &f);
    }
    if (f.list.size() == before.list.size()) clean.push_back(checked_line(w, folder, is_settings_name(w), before, f));
  }
  print_findings(f);
  for (const std::string& line : clean) say(stderr, line + "\n");
  return f.list.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

static std::string import_target(const std::string& input, const CliParse& a) {
  std::string out;
  if (cli_given(a, "output")) {
    out = cli_value(a, "output");
  } else {
    size_t slash = input.rfind('/');
    out = slash == std::string::npos ? input : input.substr(slash + 1);
    size_t dot = out.rfind('.');
    if (dot != std::string::npos && dot > 0) out.resize(dot);
  }
  if (!ends_with_alb(out)) out += ".alb";
  return out;
}

int course_import(const CliParse& a) {
  const std::string& input = a.operands[0];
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
    fail(message_format(P_("%s not written: %d error", "%s not written: %d errors", f.errors), target.c_str(),
                        f.errors));
    return EXIT_FINDINGS;
  }
  if (int err = dos_replace(target, bytes)) {
    fail(message_format(_("%s: %s; nothing was changed"), target.c_str(), strerror(err)));
    return EXIT_FINDINGS;
  }
  // Said on standard error, as every finding: a script's standard output stays as it was.
  say(stderr, message_format(_("%s written"), target.c_str()) + "\n");
  return EXIT_CLEAN;
}

// A lesson or catalogue by name, with or without ".alb", any case.
static std::string course_file_name(const std::string& name) {
  if (!dos_exists(name) && !ends_with_alb(name) && dos_exists(name + ".alb")) return name + ".alb";
  return name;
}

int course_export(const CliParse& a) {
  std::string name = course_file_name(a.operands[0]);
  std::string bytes;
  if (int err = read_whole_file(name, &bytes)) {
    fail(name + ": " + strerror(err));
    return EXIT_FINDINGS;
  }
  write_raw(export_text(bytes));
  return std::fflush(stdout) == 0 ? EXIT_CLEAN : EXIT_FINDINGS;
}

static int report_failures(const std::vector<ReadFailure>& failures) {
  for (const ReadFailure& r : failures) fail(message_format(_("%s: cannot be read: %s"), r.file.c_str(), strerror(r.err)));
  return failures.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

// A file named on the command line, as a path that still holds after the
// command has entered the course folder.
static std::string path_from_here(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  char here[4096];
  if (!getcwd(here, sizeof here)) return name;
  return std::string(here) + "/" + name;
}

int course_grades(const CliParse& a) {
  std::string xlsx = path_from_here(cli_value(a, "xlsx"));
  if (!a.operands.empty() && !enter_folder(a.operands[0])) return EXIT_FINDINGS;
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> entries = read_grade_entries(&failures);
  if (cli_given(a, "csv")) write_raw(grades_csv(entries));
  else if (entries.empty()) fail(_("no results files (*.stu) in the folder"));
  else if (!cli_given(a, "xlsx")) say(stdout, grades_table(entries));
  int status = report_failures(failures);
  std::string cause;
  if (cli_given(a, "xlsx") && !grades_xlsx(entries, xlsx, &cause)) {
    fail(cli_value(a, "xlsx") + ": " + cause);
    status = EXIT_FINDINGS;
  }
  if (std::fflush(stdout) != 0) status = EXIT_FINDINGS;
  return status;
}

int course_answers(const CliParse& a) {
  std::string lesson = a.operands[0];
  if (ends_with_alb(lesson)) lesson.resize(lesson.size() - 4);
  if (lesson.empty() || lesson.find('/') != std::string::npos)
    return course_usage_error(
        "answers", message_format(_("'%s' is no lesson name (a bare name as the catalogue has it)"),
                                  a.operands[0].c_str()));
  if (a.operands.size() == 2 && !enter_folder(a.operands[1])) return EXIT_FINDINGS;
  std::string bytes;
  std::string file = lesson + ".alb";
  if (int err = read_whole_file(file, &bytes)) {
    fail(file + ": " + strerror(err));
    return EXIT_FINDINGS;
  }
  // The results files name the lesson in CP866, as the catalogue has it.
  std::string topic = utf8_to_cp866(lesson);
  std::vector<ReadFailure> failures;
  CourseSettings settings;
  if (int err = course_settings_read(&settings)) fail(std::string(COURSE_SETTINGS_NAME) + ": " + strerror(err));
  AnswerReport r = answers_report(topic, bytes, settings.keys, &failures);
  if (cli_given(a, "csv")) write_raw(answers_csv(r));
  else if (r.files > 0) say(stdout, answers_table(r, bytes, shown_path(a.operands.size() == 2 ? a.operands[1] : "", dos_resolve(file))));
  if (r.files == 0) fail(message_format(_("no results file of the lesson %s"), lesson.c_str()));
  int status = report_failures(failures);
  if (std::fflush(stdout) != 0) status = EXIT_FINDINGS;
  return status;
}

