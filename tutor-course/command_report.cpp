// tutor-course report [DIR] [LESSON...] [-o FILE.html] [--csv FILE]: the
// results files of a course folder read once, each lesson's answers judged
// with its keys of today, the page and the CSV written in one step each.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"
#include "tutor-course/msg_text.h"
#include "tutor-course/report_csv.h"
#include "tutor-course/report_html.h"

namespace {

const char DEFAULT_OUTPUT[] = "report.html";

// An empty list wants every lesson. Both sides must be CP866, as the names in the logs are.
bool lesson_wanted(const std::vector<std::string>& wanted, const std::string& name) {
  if (wanted.empty()) return true;
  for (const std::string& w : wanted)
    if (dos_same_name(w, name)) return true;
  return false;
}

}  // namespace

// Settles every name first, then enters the folder, reads the logs, judges each wanted lesson, and
// writes the page before the CSV. A file or lesson that is left out turns the status to findings
// but does not stop the report; only a report with no lesson at all, or a failed write, does.
int command_report(const CliParse& args) {
  std::vector<std::string> words = args.operands;
  std::string output = cli_given(args, "output") ? cli_value(args, "output") : DEFAULT_OUTPUT;
  std::string csv = cli_value(args, "csv");
  // Both outputs named as they will be found after entering the folder.
  std::string output_there = output, csv_there = csv;
  // Relative names have to be made independent of the current folder before cli_enter_folder
  // changes it. The names as typed are kept for the messages until then.
  if (int err = cli_path_from_here(&output_there)) {
    course_say(message_format(_("the current folder: %s"), std::strerror(err)));
    return COURSE_EXIT_FINDINGS;
  }
  cli_path_from_here(&csv_there);
  std::string folder = ".";
  // Only the first word can be the folder. It is taken off the list, so what remains are lesson
  // names: "kurs IKM" reports IKM from kurs when kurs is a folder.
  if (!words.empty() && cli_is_folder(words[0])) {
    folder = words[0];
    words.erase(words.begin());
  } else if (!words.empty() && words[0].find('/') != std::string::npos) {
    // A path, not a lesson name: a folder that is not there.
    struct stat st;
    if (stat(words[0].c_str(), &st) != 0)
      course_say(message_format(_("%s: %s; no such course folder"), words[0].c_str(), std::strerror(errno)));
    else
      course_say(message_format(_("%s: not a folder"), words[0].c_str()));
    return COURSE_EXIT_FINDINGS;
  }
  // Both outputs are checked before anything is read or written, so a
  // wrong one leaves no half of the result behind.
  for (const std::string* out : {&output, &csv})
    if (!out->empty() && cli_is_folder(*out)) {
      course_say(message_format(_("%s: is a folder; nothing was written"), out->c_str()));
      return COURSE_EXIT_FINDINGS;
    }
  std::vector<std::string> wanted;
  // A copy of each word, because course_lesson_name may rewrite the name it is given.
  for (std::string w : words) {
    if (!course_lesson_name(&w))
      return course_usage_error(
          "report", message_format(_("'%s' is no lesson name (a bare name as the catalogue has it)"), w.c_str()));
    wanted.push_back(utf8_to_cp866(w));
  }
  // From here on the names must hold from inside the course folder.
  output = output_there;
  csv = csv_there;
  if (folder != "." && !cli_enter_folder(course_program(), folder)) return COURSE_EXIT_FINDINGS;

  ReportLogs logs;
  std::vector<ReadFailure> failures;
  report_log_folder(&logs, &failures);
  int status = COURSE_EXIT_CLEAN;
  for (const ReadFailure& f : failures) {
    course_say(message_format(_("%s: cannot be read: %s; left out of the report"), f.file.c_str(), std::strerror(f.err)));
    status = COURSE_EXIT_FINDINGS;
  }
  ReportPage page;
  page.skipped = failures;
  page.folder = folder;
  page.unnamed = logs.unnamed;
  page.files = logs.unnamed;
  // Counts the runs of every lesson in the logs, before the choice of lessons below, together with
  // the files that name no lesson.
  for (const LessonLog& l : logs.lessons) page.files += int(l.runs.size());
  for (const LessonLog& log : logs.lessons) {
    if (!lesson_wanted(wanted, log.name)) continue;
    std::string file = log.name + ".alb", bytes;
    // The lesson name comes from a results file. One holding a slash would lead out of the folder,
    // so it is treated as a file that does not exist.
    int err = log.name.find('/') != std::string::npos ? ENOENT : read_whole_file(file, &bytes);
    if (err) {
      course_say(message_format(_("%s: %s; its answers are not judged"), msg_text(file).c_str(), std::strerror(err)));
      status = COURSE_EXIT_FINDINGS;
    }
    // A lesson whose file cannot be read still gets its place on the page, with a null pointer for
    // its text and the error beside it.
    page.lessons.push_back(report_lesson(log, msg_text(dos_resolve(file)), err ? nullptr : &bytes, err));
  }
  // Looks at the finished page, so a wanted lesson is reported here when no log had its name.
  for (const std::string& w : wanted) {
    bool found = false;
    for (const LessonReport& l : page.lessons) found = found || dos_same_name(l.name, w);
    if (!found) {
      course_say(message_format(_("no results file of the lesson %s"), msg_text(w).c_str()));
      status = COURSE_EXIT_FINDINGS;
    }
  }
  // Returns before any write, so an earlier report stays as it was. Wanted lessons have already
  // had their messages above.
  if (page.lessons.empty()) {
    if (wanted.empty()) course_say(message_format(_("no results files (*.stu) with a lesson in %s"), folder.c_str()));
    return COURSE_EXIT_FINDINGS;
  }
  if (int err = dos_replace(output, report_html(page))) {
    course_say(message_format(_("%s: %s; nothing was written"), output.c_str(), std::strerror(err)));
    return COURSE_EXIT_FINDINGS;
  }
  if (!csv.empty()) {
    if (int err = dos_replace(csv, report_csv(page.lessons))) {
      course_say(message_format(_("%s: %s; nothing was written"), csv.c_str(), std::strerror(err)));
      return COURSE_EXIT_FINDINGS;
    }
  }
  // Still reports findings when both files were written but something was left out on the way.
  return status;
}
