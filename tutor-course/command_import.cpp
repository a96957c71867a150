// tutor-course import FILE.txt [-o NAME.alb]: a lesson or catalogue written
// in UTF-8 turned into the CP866 CR LF file tutor reads, written (replacing
// the old one whole) only when check finds no error in it.
#include <cstring>
#include <string>

#include "platform/base/dosfile.h"
#include "platform/base/messages.h"
#include "tutor-course/course_check.h"
#include "tutor-course/course_commands.h"

// The file written: -o as given, else the input's name without its folder
// and extension; ".alb" added when it has none.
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
  if (!has_alb_extension(out)) out += ".alb";
  return out;
}

int command_import(const CliParse& a) {
  const std::string& input = a.operands[0];
  std::string target = import_target(input, a);
  std::string text;
  if (int err = read_whole_file(input, &text)) {
    course_say_error(input, err);
    return COURSE_EXIT_FINDINGS;
  }
  // What check says of the same file, line for line.
  std::string bytes;
  Findings f;
  check_source(input, text, is_catalogue_name(target), &f, &bytes);
  for (const Finding& x : f.list) course_say_line(finding_line(x));
  if (f.errors > 0) {
    course_say(message_format(P_("%s not written: %d error", "%s not written: %d errors", f.errors), target.c_str(),
                              f.errors));
    return COURSE_EXIT_FINDINGS;
  }
  if (int err = dos_replace(target, bytes)) {
    course_say(message_format(_("%s: %s; nothing was changed"), target.c_str(), std::strerror(err)));
    return COURSE_EXIT_FINDINGS;
  }
  // Said on standard error, as every finding: a script's standard output stays as it was.
  course_say_line(message_format(_("%s written"), target.c_str()));
  return COURSE_EXIT_CLEAN;
}
