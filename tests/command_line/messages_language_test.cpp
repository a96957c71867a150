// The teacher's and the admin's programs speak one language at a time:
// every help text, usage error, failure and finding of tutor-course,
// tutor-web and tutor's command line, run for real, is English under C.UTF-8 and Russian under
// ru_RU.UTF-8, and no line holds a word of the other language. Quoted
// texts ("...", «...», '...') are the lesson's and tutor's own, or what the
// user typed, and stay as they are; so do names: programs, commands,
// options, files, placeholders in capitals.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/command_line/program_run.h"
#include "tests/support/child_run.h"
#include "tests/support/text_lines.h"
#include "tests/support/tmux_session.h"  // run_command

namespace {

const std::string TUTOR = TUTOR_BINARY, TUTOR_COURSE = TUTOR_COURSE_BINARY, TUTOR_WEB = TUTOR_WEB_BINARY;

// ru_RU.UTF-8 made for the test in its own folder (LOCPATH): a fresh
// Debian has only C.UTF-8 generated; the locales package brings the source.
struct RussianLocale {
  TempDir dir;
  bool made = false;
  RussianLocale() {
    std::string out;
    made = run_command({"sh", "-c", "command -v localedef >/dev/null && test -e /usr/share/i18n/locales/ru_RU && "
                                    "localedef -c -i ru_RU -f UTF-8 \"$1/ru_RU.UTF-8\"",
                        "sh", dir.path},
                       &out) == 0;
  }
  std::vector<std::string> env(const char* locale) const {
    return {"LOCPATH=" + dir.path, std::string("LC_ALL=") + locale, "LANGUAGE", "LC_MESSAGES"};
  }
};

// Parts of a line that are quoted: what the user gave, the lesson's texts,
// tutor's screens. A single quote opens only after a non-letter and closes
// only before one, so "student's" opens nothing.
std::string without_quotes(const std::string& line) {
  std::string out;
  auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; };
  for (size_t i = 0; i < line.size();) {
    size_t close = std::string::npos, skip = 1;
    if (line[i] == '"') {
      close = line.find('"', i + 1);
    } else if (line.compare(i, 2, "«") == 0) {
      close = line.find("»", i + 2);
      skip = 2;
    } else if (line[i] == '\'' && (i == 0 || !letter(static_cast<unsigned char>(line[i - 1])))) {
      for (size_t j = line.find('\'', i + 1); j != std::string::npos; j = line.find('\'', j + 1))
        if (j + 1 == line.size() || !letter(static_cast<unsigned char>(line[j + 1]))) {
          close = j;
          break;
        }
    }
    if (close == std::string::npos) {
      out += line[i++];
      continue;
    }
    out += ' ';
    i = close + skip;
  }
  return out;
}

bool has_cyrillic(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    if ((a == 0xD0 && b >= 0x80) || (a == 0xD1 && b <= 0x9F)) return true;  // U+0400-U+045F
  }
  return false;
}

// A word of English prose: Latin letters only, not a name. Names are the
// programs and commands, anything with a sign or a digit in it (options,
// files, addresses, tutor-course(1)) and words in capitals (DIR, CSV, UTF).
const char* const NAMES[] = {"tutor", "check", "import", "export", "grades", "answers", "report", "help",
                             "Tab",   "Enter", "root",  "systemd", "pid",  "sudo"};

std::string english_word(const std::string& line) {
  std::string rest = without_quotes(line);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    size_t end = rest.find(' ', i);
    if (end == std::string::npos) end = rest.size();
    std::string word = rest.substr(i, end - i);
    i = end;
    while (!word.empty() && std::string(",.;:!?()[]").find(word.back()) != std::string::npos) word.pop_back();
    while (!word.empty() && std::string("([").find(word.front()) != std::string::npos) word.erase(0, 1);
    bool latin = !word.empty(), capitals = true;
    for (unsigned char c : word) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) latin = false;
      if (c >= 'a' && c <= 'z') capitals = false;
    }
    if (!latin || capitals || word.size() < 2) continue;
    bool name = false;
    for (const char* n : NAMES) name = name || word == n;
    if (!name) return word;
  }
  return "";
}

struct LanguageCase {
  const char* name;
  const std::string* program;
  std::vector<std::string> args;  // "@DIR/..." stands for the test's course folders
};

// A course folder that gives one of most findings: a lesson with faulty
// branches, keys and line ends, a catalogue naming a missing lesson, no
// PAROL.AOS, a settings file with a line it does not know, a source that
// cannot be converted, an empty folder and a sound source.
void make_folders(const TempDir& d) {
  ASSERT_EQ(mkdir(d.file("bad").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(d.file("empty").c_str(), 0755), 0);
  ASSERT_TRUE(d.write_file("bad/BAD.alb", cp866("[1] 5V 4В\r\nВопрос $\r\nОтвет #\r\n\"а\" В \"б\"\r\n"
                                                "[2]\r\nQ $\nA #\r\n\"x\" И\r\n"
                                                "[3] 3V\r\nQ3 $\r\nA #\r\n(\"a\"\r\n[3]\r\nQ $\r\nA #\r\n\"\"\r\n")));
  ASSERT_TRUE(d.write_file("bad/Katalog.alb", cp866("[ Темы ]\r\nРаздел\r\nBAD урок\r\nNONE нет урока\r\n")));
  ASSERT_TRUE(d.write_file("bad/KURS.INI", "keys-case = any\r\nbogus = 1\r\n"));
  ASSERT_TRUE(d.write_file("bad/SNOW.txt", "[1]\nСнег ☃ $\nОтвет #\n\"снег\"\n"));
  ASSERT_TRUE(d.write_file("bad/OT101010.stu", cp866("Фамилия: Иванов\r\nТема занятия: BAD\r\n  \r\n")));
  // And a sound lesson source, for what check and import say when all is well.
  ASSERT_TRUE(d.write_file("GOOD.txt", "[1]\nВопрос $\nОтвет #\n\"ответ\"\n"));
}

TEST(MessagesLanguage, EveryLineIsInTheLocalesLanguage) {
  RussianLocale ru;
  if (!ru.made) GTEST_SKIP() << "localedef or the ru_RU locale source (package locales) is missing";
  TempDir d;
  make_folders(d);
  const LanguageCase cases[] = {
      {"course help", &TUTOR_COURSE, {"--help"}},
      {"course help command", &TUTOR_COURSE, {"help"}},
      {"course no command", &TUTOR_COURSE, {}},
      {"course unknown option", &TUTOR_COURSE, {"--bogus"}},
      {"course unknown command", &TUTOR_COURSE, {"frobnicate"}},
      {"course new", &TUTOR_COURSE, {"new"}},
      {"course letter", &TUTOR_COURSE, {"-q"}},
      {"course option of a command", &TUTOR_COURSE, {"grades", "--bogus"}},
      {"course missing value", &TUTOR_COURSE, {"grades", "--xlsx"}},
      {"course missing value of a letter", &TUTOR_COURSE, {"import", "a.txt", "-o"}},
      {"course empty value", &TUTOR_COURSE, {"grades", "--xlsx="}},
      {"course value twice", &TUTOR_COURSE, {"report", "-o", "a.html", "--output=b.html"}},
      {"course flag with a value", &TUTOR_COURSE, {"grades", "--csv=yes"}},
      {"course missing operand", &TUTOR_COURSE, {"import"}},
      {"course extra operand", &TUTOR_COURSE, {"grades", "a", "--csv", "b"}},
      {"course check", &TUTOR_COURSE, {"check", "@DIR/bad"}},
      {"course check a source", &TUTOR_COURSE, {"check", "@DIR/bad/SNOW.txt"}},
      {"course check missing", &TUTOR_COURSE, {"check", "@DIR/none"}},
      {"course import", &TUTOR_COURSE, {"import", "@DIR/bad/SNOW.txt", "-o", "@DIR/SNOW.alb"}},
      {"course check clean", &TUTOR_COURSE, {"check", "@DIR/GOOD.txt"}},
      {"course import clean", &TUTOR_COURSE, {"import", "@DIR/GOOD.txt", "-o", "@DIR/GOOD.alb"}},
      {"course import missing", &TUTOR_COURSE, {"import", "@DIR/none.txt"}},
      {"course export missing", &TUTOR_COURSE, {"export", "@DIR/none"}},
      {"course grades empty", &TUTOR_COURSE, {"grades", "@DIR/empty"}},
      {"course grades missing", &TUTOR_COURSE, {"grades", "@DIR/none"}},
      {"course workbook", &TUTOR_COURSE, {"grades", "@DIR/bad", "--xlsx", "@DIR/none/g.xlsx"}},
      {"course answers no lesson name", &TUTOR_COURSE, {"answers", "a/b"}},
      {"course answers no runs", &TUTOR_COURSE, {"answers", "BAD", "@DIR/empty"}},
      {"course report no lesson name", &TUTOR_COURSE, {"report", "@DIR/bad", "a/b"}},
      {"course report empty", &TUTOR_COURSE, {"report", "@DIR/empty", "-o", "@DIR/r.html"}},
      {"course report unwritable", &TUTOR_COURSE, {"report", "@DIR/bad", "-o", "@DIR/none/r.html"}},
      {"tutor help", &TUTOR, {"--help"}},
      {"tutor option of --new-course", &TUTOR, {"--empty"}},
      {"tutor two folders", &TUTOR, {"--new-course", "a", "b"}},
      {"tutor no folder", &TUTOR, {"@DIR/none"}},
      {"tutor no terminal", &TUTOR, {"@DIR/empty"}},
      {"tutor new course in a full folder", &TUTOR, {"--new-course", "@DIR/bad"}},
      {"tutor new course password too long", &TUTOR, {"--new-course", "@DIR/new", "--password", "1234567"}},
      {"tutor new course without a terminal", &TUTOR, {"--new-course", "@DIR/new", "--empty"}},
      {"tutor new course", &TUTOR, {"--new-course", "@DIR/new@LOCALE"}},
      {"web help", &TUTOR_WEB, {"--help"}},
      {"web unknown option", &TUTOR_WEB, {"--bogus", "d"}},
      {"web missing folder", &TUTOR_WEB, {"--allow-root"}},
      {"web bad number", &TUTOR_WEB, {"--max-per-peer=0", "d"}},
      {"web bad minutes", &TUTOR_WEB, {"--idle-minutes=x", "d"}},
      {"web bad address", &TUTOR_WEB, {"--listen=x", "d"}},
      {"web bad proxy", &TUTOR_WEB, {"--trusted-proxy=x", "d"}},
      {"web bad origin", &TUTOR_WEB, {"--allow-origin=x", "d"}},
      {"web no folder", &TUTOR_WEB, {"--allow-root", "@DIR/none"}},
      {"web not a folder", &TUTOR_WEB, {"--allow-root", "@DIR/bad/BAD.alb"}},
  };
  std::vector<LanguageCase> all(std::begin(cases), std::end(cases));
  // As root, tutor-web refuses to start without --allow-root.
  if (geteuid() == 0) all.push_back({"web as root", &TUTOR_WEB, {"@DIR/empty"}});
  for (const LanguageCase& c : all) {
    // A folder a run makes is made once for each language.
    auto args_for = [&](const char* locale) {
      std::vector<std::string> argv = {*c.program};
      for (std::string a : c.args) {
        if (a.rfind("@DIR", 0) == 0) a.replace(0, 4, d.path);
        if (size_t at = a.find("@LOCALE"); at != std::string::npos) a.replace(at, 7, locale);
        argv.push_back(a);
      }
      return argv;
    };
    ProgramRun english = run_program(args_for("C.UTF-8"), d.path, ru.env("C.UTF-8"));
    ProgramRun russian = run_program(args_for("ru_RU.UTF-8"), d.path, ru.env("ru_RU.UTF-8"));
    EXPECT_EQ(english.status, russian.status) << c.name;
    std::string en = english.out + english.err, ruso = russian.out + russian.err;
    ASSERT_NE(en, "") << c.name << ": says nothing";
    EXPECT_NE(en, ruso) << c.name << ": the same in both languages";
    for (const std::string& line : text_lines(en))
      EXPECT_FALSE(has_cyrillic(without_quotes(line))) << c.name << ", English: " << line;
    bool help = std::find(c.args.begin(), c.args.end(), "--help") != c.args.end();
    for (const std::string& line : text_lines(ruso)) {
      EXPECT_EQ(english_word(line), "") << c.name << ", Russian: " << line;
      // The help fits an 80-column terminal in Russian too.
      size_t columns = 0;
      for (unsigned char ch : line) columns += (ch & 0xC0) != 0x80;
      if (help) {
        EXPECT_LE(columns, 80u) << c.name << ", Russian: " << line;
      }
    }
  }
}

}  // namespace
