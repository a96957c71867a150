// tutor-course check [DIR | FILE ...]: the checker over each folder or file
// given (the current folder without one), every finding on standard error,
// and for an operand without findings a line saying what it covered.
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"

// What one operand covered, said when it gave no finding: "IKM.txt: 8
// questions, no errors". Standard error, as the findings, so a script that
// reads standard output reads what it always did.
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

int command_check(const CliParse& a) {
  Findings f;
  std::vector<std::string> clean;
  std::vector<std::string> operands = a.operands;
  if (operands.empty()) operands.push_back(".");
  for (const std::string& w : operands) {
    Findings before = f;
    bool folder = cli_is_folder(w);
    if (folder) {
      std::string shown = w == "." ? "" : (w.back() == '/' ? w : w + "/");
      check_folder(w, shown, &f);
    } else {
      check_file(w, &f);
    }
    if (f.list.size() == before.list.size()) clean.push_back(checked_line(w, folder, is_settings_name(w), before, f));
  }
  for (const Finding& x : f.list) course_say_line(finding_line(x));
  for (const std::string& line : clean) course_say_line(line);
  return f.list.empty() ? COURSE_EXIT_CLEAN : COURSE_EXIT_FINDINGS;
}
