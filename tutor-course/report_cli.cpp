// tutor-course report [DIR] [LESSON...] [-o FILE.html] [--csv FILE]: the
// results files of a course folder read once, each lesson's answers judged
// with its keys of today, the page and the CSV written in one step each.
#include "tutor-course/report_cli.h"

#include <sys/stat.h>
#include <unistd.h>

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
#include "tutor-course/course_findings.h"
#include "tutor-course/report_html.h"

namespace {

enum { EXIT_CLEAN = 0, EXIT_FAILED = 1 };

const char DEFAULT_OUTPUT[] = "report.html";

// Messages are built in UTF-8 and converted to the locale's character set only here, on their way
// to standard error.
void say_raw(const std::string& utf8) {
  std::string line = utf8_to_charset(utf8, locale_charset());
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void say(const std::string& utf8) { say_raw("tutor-course: " + utf8 + "\n"); }

bool is_folder(const std::string& path) {
  struct stat st;
  // Any failure of stat counts as no folder, so an output file that does not exist yet passes the
  // check in course_report.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path given before entering the course folder, made to hold after it.
std::string from_start(const std::string& path, const std::string& start) {
  // An empty path stays empty, which for the CSV means that none was asked for. With start
  // "/home/t", "out.html" becomes "/home/t/out.html".
  if (path.empty() || path[0] == '/') return path;
  return start + "/" + path;
}

bool lesson_wanted(const std::vector<std::string>& wanted, const std::string& name) {
  // No names given means every lesson.
  if (wanted.empty()) return true;
  for (const std::string& w : wanted)
    if (same_dos_name(w, name)) return true;
  return false;
}

}  // namespace

int course_report(const CliParse& args) {
  std::vector<std::string> words = args.operands;
  std::string output = cli_given(args, "output") ? cli_value(args, "output") : DEFAULT_OUTPUT;
  std::string csv = cli_value(args, "csv");
  char cwd[4096];
  // Taken before the chdir below, since the output paths are relative to the folder the command
  // was started in.
  if (!getcwd(cwd, sizeof cwd)) {
    say(message_format(_("the current folder: %s"), std::strerror(errno)));
    return EXIT_FAILED;
  }
  std::string folder = ".";
  // The first word is the course folder only if a folder of that name exists; otherwise it is kept
  // as a lesson name. A folder named like a lesson therefore wins over the lesson.
  if (!words.empty() && is_folder(words[0])) {
    folder = words[0];
    words.erase(words.begin());
  } else if (!words.empty() && words[0].find('/') != std::string::npos) {
    // A path, not a lesson name: a folder that is not there.
    struct stat st;
    if (stat(words[0].c_str(), &st) != 0)
      say(message_format(_("%s: %s; no such course folder"), words[0].c_str(), std::strerror(errno)));
    else
      say(message_format(_("%s: not a folder"), words[0].c_str()));
    return EXIT_FAILED;
  }
  // Both outputs are checked before anything is read or written, so a
  // wrong one leaves no half of the result behind.
  for (const std::string* out : {&output, &csv})
    if (!out->empty() && is_folder(*out)) {
      say(message_format(_("%s: is a folder; nothing was written"), out->c_str()));
      return EXIT_FAILED;
    }
  std::vector<std::string> wanted;
  for (std::string w : words) {
    // "algebra.alb" becomes "algebra", while a bare ".alb" is too short to be cut and stays as it
    // is.
    if (w.size() > 4 && same_dos_name(w.substr(w.size() - 4), ".alb")) w.resize(w.size() - 4);
    if (w.empty() || w.find('/') != std::string::npos)
      return course_usage_error(
          "report", message_format(_("'%s' is no lesson name (a bare name as the catalogue has it)"), w.c_str()));
    // Names are compared in CP866, the encoding of the lesson names in the logs; msg_text turns
    // them back for messages.
    wanted.push_back(utf8_to_cp866(w));
  }
  // Both paths have to be made absolute before the chdir, or they would end up inside the course
  // folder.
  output = from_start(output, cwd);
  if (!csv.empty()) csv = from_start(csv, cwd);
  // From here on the results files and lessons are opened by bare name, so the current folder must
  // be the course folder.
  if (folder != "." && chdir(folder.c_str()) != 0) {
    say(folder + ": " + std::strerror(errno));
    return EXIT_FAILED;
  }

  ReportLogs logs;
  std::vector<ReadFailure> failures;
  report_log_folder(&logs, &failures);
  int status = EXIT_CLEAN;
  for (const ReadFailure& f : failures) {
    say(message_format(_("%s: cannot be read: %s; left out of the report"), f.file.c_str(), std::strerror(f.err)));
    // An unreadable file does not stop the report: the rest is still written and the exit status
    // tells of the failure.
    status = EXIT_FAILED;
  }
  ReportPage page;
  page.skipped = failures;
  page.folder = folder;
  page.unnamed = logs.unnamed;
  // Counts the files that were read: those without a lesson name plus one per run. The unreadable
  // ones are only in page.skipped.
  page.files = logs.unnamed;
  for (const LessonLog& l : logs.lessons) page.files += int(l.runs.size());
  for (const LessonLog& log : logs.lessons) {
    if (!lesson_wanted(wanted, log.name)) continue;
    std::string file = log.name + ".alb", bytes;
    // The name comes out of a results file. One with a slash would lead to another folder, so it
    // is treated as a lesson that is not there.
    int err = log.name.find('/') != std::string::npos ? ENOENT : read_whole_file(file, &bytes);
    if (err) {
      say(message_format(_("%s: %s; its answers are not judged"), msg_text(file).c_str(), std::strerror(err)));
      status = EXIT_FAILED;
    }
    // A lesson that could not be read still gets its place on the page, with the error and without
    // judged answers.
    page.lessons.push_back(report_lesson(log, msg_text(dos_resolve(file)), err ? nullptr : &bytes, err));
  }
  // Each name asked for must have matched some lesson; a missing one is reported, and the others
  // are still written.
  for (const std::string& w : wanted) {
    bool found = false;
    for (const LessonReport& l : page.lessons) found = found || same_dos_name(l.name, w);
    if (!found) {
      say(message_format(_("no results file of the lesson %s"), msg_text(w).c_str()));
      status = EXIT_FAILED;
    }
  }
  if (page.lessons.empty()) {
    // When names were given, the loop above has already reported each of them.
    if (wanted.empty()) say(message_format(_("no results files (*.stu) with a lesson in %s"), folder.c_str()));
    return EXIT_FAILED;
  }
  // The page goes first; if it cannot be written, the CSV is not attempted.
  if (int err = dos_replace(output, report_html(page))) {
    say(message_format(_("%s: %s; nothing was written"), output.c_str(), std::strerror(err)));
    return EXIT_FAILED;
  }
  if (!csv.empty()) {
    if (int err = dos_replace(csv, report_csv(page.lessons))) {
      say(message_format(_("%s: %s; nothing was written"), csv.c_str(), std::strerror(err)));
      return EXIT_FAILED;
    }
  }
  // May be 1 although both outputs were written, when a results file, a lesson or a name asked for
  // was missed on the way.
  return status;
}
