// tutor-course's table of commands against what a teacher reads: the
// synopsis of the man page and the lines of --help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/text_lines.h"
#include "tutor-course/course_commands.h"

namespace {

// The words of a roff request's arguments: blanks separate them, double
// quotes hold blanks in one.
std::vector<std::string> roff_words(const std::string& args) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : args) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The text of a roff line as man shows it: ".B a b" gives "a b", the
// alternating requests (.RB, .IR, ...) join their words, "\-" is "-".
std::string roff_text(const std::string& line) {
  std::string out;
  if (line.rfind(".", 0) == 0) {
    size_t blank = line.find(' ');
    std::string request = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    std::vector<std::string> words = roff_words(blank == std::string::npos ? "" : line.substr(blank + 1));
    bool alternating = request.size() == 2;
    for (size_t i = 0; i < words.size(); ++i) out += (i > 0 && !alternating ? " " : "") + words[i];
  } else {
    out = line;
  }
  for (size_t at; (at = out.find("\\-")) != std::string::npos;) out.replace(at, 2, "-");
  return out;
}

// The lines of the man page's SYNOPSIS, one per form (".br" between them).
std::vector<std::string> man_synopsis(const std::string& page) {
  std::vector<std::string> forms;
  std::string form;
  bool inside = false;
  for (const std::string& line : text_lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      if (inside) break;
      inside = line == ".SH SYNOPSIS";
      continue;
    }
    if (!inside) continue;
    if (line == ".br") {
      forms.push_back(form);
      form.clear();
      continue;
    }
    std::string text = roff_text(line);
    if (!text.empty()) form += (form.empty() ? "" : " ") + text;
  }
  if (!form.empty()) forms.push_back(form);
  return forms;
}

TEST(CourseCommands, ManPageSynopsisIsTheTable) {
  std::string page = file_bytes(source_path("docs/man/tutor-course.1"));
  ASSERT_FALSE(page.empty());
  std::vector<std::string> table;
  for (int i = 0; i < COURSE_COMMAND_COUNT; ++i)
    table.push_back(std::string("tutor-course ") + COURSE_COMMANDS[i].name + " " + cli_synopsis(COURSE_COMMANDS[i].syntax));
  table.push_back("tutor-course --help | --version");
  EXPECT_EQ(man_synopsis(page), table);
}

// The reader itself, on the forms the page uses.
TEST(CourseCommands, RoffLinesReadAsManShowsThem) {
  EXPECT_EQ(roff_text(".B tutor-course check"), "tutor-course check");
  EXPECT_EQ(roff_text(".RI [ DIR \" | \" FILE \" ...]\""), "[DIR | FILE ...]");
  EXPECT_EQ(roff_text(".RB [ \\-o"), "[-o");
  EXPECT_EQ(roff_text(".IR NAME.alb ]"), "NAME.alb]");
  EXPECT_EQ(roff_text(".BR \\-\\-help \" | \" \\-\\-version"), "--help | --version");
}

size_t columns(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Each command's synopsis begins a line; what it does begins at column 34,
// beside the synopsis or, for a long one, on the next line.
TEST(CourseCommands, HelpListsEveryCommandWithin80Columns) {
  const CliProgram& p = course_program();
  std::vector<std::string> lines = text_lines(std::string(p.usage) + "\n" + p.help);
  for (const std::string& line : lines) EXPECT_LE(columns(line), 80u) << line;
  for (int i = 0; i < COURSE_COMMAND_COUNT; ++i) {
    const CourseCommand& c = COURSE_COMMANDS[i];
    std::string row = std::string("  ") + c.name + " " + cli_synopsis(c.syntax);
    size_t k = 0;
    while (k < lines.size() && lines[k].rfind(row, 0) != 0) ++k;
    ASSERT_LT(k, lines.size()) << row;
    std::string text_line = lines[k].size() > row.size() ? lines[k] : (k + 1 < lines.size() ? lines[k + 1] : "");
    EXPECT_EQ(text_line.find_first_not_of(' ', text_line == lines[k] ? row.size() : 0), 34u) << c.name;
  }
}

}  // namespace
