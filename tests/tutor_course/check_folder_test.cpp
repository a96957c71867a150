// The checker on a course folder: the catalogue's pages as the topic
// choice walks them, lesson files and topic lines that do not meet, the
// password file and results files that cannot be read.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"
#include "tutor-course/course_check.h"
#include "tutor/files/password_file.h"

namespace {

// Renders the findings one to a line, indented by two blanks, for the failure message of an
// assertion. When a count is off, the whole list is needed to see which finding is extra or
// absent. No findings give an empty string.
std::string describe(const Findings& f) {
  std::string s;
  for (const Finding& x : f.list) s += "  " + finding_line(x) + "\n";
  return s;
}

// A lesson that yields no finding by itself: header, question closed by "$", model answer closed
// by "#", one quoted key. Its header names no branch, so it needs no second question. Tests that
// want a fault inside a lesson write their own text.
const char LESSON[] = "[1]\r\nQ $\r\nA #\r\n\"a\"\r\n";

// Looks for one finding that meets all four conditions at once; the text need only contain the
// piece. Neither the column nor further findings are looked at, so a test that must rule out
// extras also compares the size of the list.
bool has(const Findings& f, const std::string& file, int line, FindingKind kind, const char* piece) {
  for (const Finding& x : f.list)
    if (x.file == file && x.line == line && x.kind == kind && x.text.find(piece) != std::string::npos) return true;
  return false;
}

struct CatalogueCase {
  const char* name;
  const char* utf8;
  std::vector<std::tuple<int, FindingKind, const char*>> expect;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

// InTempDir already brings the gtest Test base, so just the parameter interface is added;
// TestWithParam would bring a second Test base.
class CatalogueCheck : public InTempDir, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueCheck, GivesExactlyItsFindings) {
  const CatalogueCase& c = GetParam();
  // Both lessons exist for all rows, so a finding about a missing lesson file can come just from a
  // name the row makes up, such as PRIEM.
  ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
  ASSERT_TRUE(dir.write_file("SKAN.alb", LESSON));
  Findings f;
  std::string here;
  std::vector<std::string> named;
  check_catalogue("Katalog.alb", utf8_to_cp866(c.utf8), &here, &named, &f);
  // This must be an ASSERT: the loop below indexes the findings by the expected count and would
  // run past the end of a shorter list.
  ASSERT_EQ(f.list.size(), c.expect.size()) << describe(f);
  for (size_t i = 0; i < c.expect.size(); ++i) {
    EXPECT_EQ(f.list[i].line, std::get<0>(c.expect[i])) << describe(f);
    EXPECT_EQ(f.list[i].kind, std::get<1>(c.expect[i])) << describe(f);
    EXPECT_NE(f.list[i].text.find(std::get<2>(c.expect[i])), std::string::npos) << describe(f);
  }
}

const FindingKind E = FINDING_ERROR, W = FINDING_WARNING;

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueCheck,
    ::testing::Values(
        CatalogueCase{"sound", "intro\r\n[Стр 1]\r\nЗаголовок\r\nPOLE  поле\r\nSKAN\tскан\r\n", {}},
        CatalogueCase{"no_page", "POLE поле\r\nSKAN скан\r\n", {{0, E, "no page header line"}}},
        CatalogueCase{"empty_page_hides_the_next",
                      "[1]\r\nПусто\r\n[2]\r\nВторая\r\nSKAN\r\n[3]\r\nТретья\r\nPOLE\r\n",
                      {{1, E, "over the page after it (line 3)"}}},
        CatalogueCase{"only_empty_pages", "[1]\r\nПусто\r\n",
                      {{0, E, "no page with a topic line"}, {1, W, "has no topic lines"}}},
        CatalogueCase{"header_without_title", "[1]\r\nT\r\nPOLE\r\n[2]\r\n", {{4, W, "without a title line"}}},
        CatalogueCase{"missing_lesson_file", "[1]\r\nT\r\nPOLE\r\nPRIEM приём\r\n", {{4, E, "no lesson file PRIEM.alb"}}},
        CatalogueCase{"lesson_name_any_case", "[1]\r\nT\r\npole\r\nSkan\r\n", {}},
        CatalogueCase{"empty_topic_line", "[1]\r\nT\r\nPOLE\r\n\r\n", {{4, E, "empty topic line"}}},
        CatalogueCase{"topic_line_with_a_blank_first", "[1]\r\nT\r\n POLE\r\n",
                      {{3, E, "its lesson name is empty"}}},
        CatalogueCase{"name_that_is_a_path", "[1]\r\nT\r\n../POLE\r\n", {{3, E, "no bare file name"}}}),
    [](const ::testing::TestParamInfo<CatalogueCase>& info) { return std::string(info.param.name); });

class CourseFolder : public InTempDir {
 protected:
  // One topic, its lesson and a password file that decodes to a non-empty password: the base that
  // tests then spoil in one place, so that what is reported comes from that change. A failed
  // ASSERT in here leaves this helper, not the calling test.
  void write_sound_course() {
    ASSERT_TRUE(dir.write_file("Katalog.alb", "[1]\r\nT\r\nPOLE\r\n"));
    ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
    ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("abc")));
  }
  // Starts from an empty list on each call, so a test may check, change a file and check again
  // without old findings adding up. The empty second argument makes names appear bare, as
  // "PAROL.AOS".
  Findings check() {
    Findings f;
    check_folder(".", "", &f);
    return f;
  }
};

TEST_F(CourseFolder, SoundCourseGivesNoFinding) {
  write_sound_course();
  // The results file holds a single meaningless line, and still nothing is reported: its contents
  // need not look like a real run.
  ASSERT_TRUE(dir.write_file("OT101010.stu", "x\r\n"));
  Findings f = check();
  EXPECT_TRUE(f.list.empty()) << describe(f);
}

TEST_F(CourseFolder, LessonNoTopicNamesAndFaultsInsideIt) {
  write_sound_course();
  ASSERT_TRUE(dir.write_file("extra.ALB", "[1] 5V\r\nQ $\r\nA #\r\n\"a\"\r\n"));
  Findings f = check();
  EXPECT_TRUE(has(f, "extra.ALB", 0, W, "no topic line of Katalog.alb names this lesson")) << describe(f);
  EXPECT_TRUE(has(f, "extra.ALB", 1, E, "no question 5")) << describe(f);
  EXPECT_EQ(f.list.size(), 2u) << describe(f);
}

TEST_F(CourseFolder, NamesShownWithTheFolderAsGiven) {
  write_sound_course();
  ASSERT_TRUE(dir.write_file("extra.alb", LESSON));
  // Leaves the temporary folder, so the course can be reached just through the path passed in. The
  // prefix "course/" is used for display and need not exist on the disk.
  ASSERT_EQ(chdir("/"), 0);
  Findings f;
  check_folder(dir.path, "course/", &f);
  EXPECT_TRUE(has(f, "course/extra.alb", 0, W, "names this lesson")) << describe(f);
}

TEST_F(CourseFolder, MissingCatalogueAndPasswordFile) {
  // The lesson is here to show that without a catalogue it is not also reported as named by no
  // topic: the count stays at two.
  ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
  Findings f = check();
  EXPECT_TRUE(has(f, "Katalog.alb", 0, E, "no catalogue")) << describe(f);
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "missing")) << describe(f);
  EXPECT_EQ(f.list.size(), 2u) << describe(f);
}

TEST_F(CourseFolder, PasswordFileThatDoesNotDecode) {
  write_sound_course();
  // Two ways to fail with the same message: first a line that is no number at all, then, below, a
  // number that stands for no character.
  ASSERT_TRUE(dir.write_file("PAROL.AOS", " 12685 \r\n abc \r\n"));
  Findings f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "no encoded character")) << describe(f);
  ASSERT_TRUE(dir.write_file("PAROL.AOS", " 999999 \r\n"));
  f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "no encoded character")) << describe(f);
}

TEST_F(CourseFolder, EmptyPasswordIsWarnedAbout) {
  write_sound_course();
  // A file of zero bytes is present and decodes to the empty password, so it gets a warning,
  // unlike the error for a file that is missing.
  ASSERT_TRUE(dir.write_file("PAROL.AOS", ""));
  Findings f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, W, "password is empty")) << describe(f);
}

// A results file whose reading fails (made to fail in the file layer:
// root reads any file whatever its permissions).
TEST_F(CourseFolder, ResultsFileThatCannotBeRead) {
  write_sound_course();
  dos_fault_reset();
  // Run for its count of file operations alone; the findings are dropped.
  check();
  int ops_without = dos_op_count();
  ASSERT_TRUE(dir.write_file("OT101010.stu", "Фамилия: X\r\n"));
  // The count starts again right before the second run, as it did before the first, so both runs
  // number their operations from the same point.
  dos_fault_reset();
  // If the sound course takes 9 operations, the 10th is the first one that the added results file
  // causes, and that one fails. This holds as long as results files are opened after everything
  // else; file operations added behind them would raise the first count and make the fault miss
  // the open.
  dos_fault_at(ops_without + 1, EIO);  // the open after the listing
  Findings f = check();
  EXPECT_TRUE(has(f, "OT101010.stu", 0, E, "cannot be read")) << describe(f);
  EXPECT_EQ(f.list.size(), 1u) << describe(f);
}

// KURS.INI: a line that sets nothing is a finding at its line; a sound
// one gives none. Named alone, the file is checked as the settings it is.
TEST_F(CourseFolder, SettingsFileLinesThatSetNothing) {
  write_sound_course();
  // A comment line and blanks around "=" are accepted, and the two settings take values other than
  // exact.
  ASSERT_TRUE(dir.write_file("kurs.ini", "; course\r\nkeys-case = any\r\nkeys-yo = e\r\n"));
  Findings f = check();
  EXPECT_TRUE(f.list.empty()) << describe(f);
  ASSERT_TRUE(dir.write_file("kurs.ini",
                             "keys-case = any\r\nkeys-cse = any\r\nkeys-yo = ё\r\nkeys-case any\r\nkeys-case = exact\r\n"));
  f = check();
  EXPECT_TRUE(has(f, "kurs.ini", 2, E, "unknown setting \"keys-cse\" (the settings are keys-case, keys-yo)"))
      << describe(f);
  EXPECT_TRUE(has(f, "kurs.ini", 3, E, "keys-yo takes exact, e, not \"ё\"")) << describe(f);
  EXPECT_TRUE(has(f, "kurs.ini", 4, E, "\"keys-case any\" is no setting")) << describe(f);
  EXPECT_TRUE(has(f, "kurs.ini", 5, W, "keys-case is set again")) << describe(f);
  EXPECT_EQ(f.list.size(), 4u) << describe(f);

  Findings alone;
  // Asked for in capitals while the disk has small letters: the file is found all the same, and
  // its findings carry the name as it stands on the disk.
  check_file("KURS.INI", &alone);
  EXPECT_TRUE(has(alone, "kurs.ini", 2, E, "unknown setting")) << describe(alone);
  EXPECT_EQ(alone.list.size(), 4u) << describe(alone);
}

TEST(BundledCourseFolder, GivesNoFinding) {
  Findings f;
  check_folder(source_path("course"), "course/", &f);
  EXPECT_TRUE(f.list.empty()) << describe(f);
}

// A file not named *.alb is the UTF-8 source of a lesson: checked as
// import reads it, with the lines and columns of that file.
struct SourceCase {
  const char* name;
  const char* file;
  std::string bytes;  // as written to the disk
  std::vector<std::tuple<int, int, FindingKind, const char*>> expect;  // line, column, kind, piece
  size_t total = 0;  // findings in all, when more than those expected (the first ones)
};

std::vector<SourceCase> source_cases() {
  const std::string eight_questions_two_mistakes =
      "Урок\n"
      "[1] 2V\nПервый вопрос\n%\nещё строка $\nОтвет #\n\"один\" V \"раз\"\n"
      "[2] 3V\nВопрос два $\nОтвет #\n\"два\"\n"
      "[3] 4V\nВопрос три $\nОтвет #\n\"три\" В \"3\"\n"  // Cyrillic В for V
      "[4] 5V\nВопрос $\nОтвет #\n\"а\"\n"
      "[5] 6V\nВопрос $\nОтвет #\n\"а\"\n"
      "[6] 7V\nВопрос $\nОтвет #\n\"а\"\n"
      "[7] 9V\nВопрос $\nОтвет #\n\"а\"\n"  // no question 9
      "[8]\nВопрос $\nОтвет #\n\"а\"\n";
  // Columns count characters, not UTF-8 bytes: the snowman follows four Cyrillic letters and a
  // blank, so it is in column 6, though its first byte is the tenth. In the row of 60 bad bytes
  // the first 50 are listed singly, and two findings for the whole file come before them: the 10
  // left over and the remark that this is no UTF-8 text, 52 in all.
  return {
      {"utf8_source_with_lf", "VREM.txt", eight_questions_two_mistakes,
       {{15, 7, E, "недопустимый символ в файле ключей в  3"},
        {28, 0, E, "V 9: there is no question 9"},
        {32, 0, W, "question 8 is reached by no branch"}}},
      {"sound_source_with_crlf_and_bom", "ok.txt", "\xEF\xBB\xBF[1]\r\nВопрос $\r\nОтвет #\r\n\"ключ\"\r\n", {}},
      {"character_without_cp866_code_and_a_fault", "snow.txt", "[1] 2V\nСнег ☃ $\nОтвет #\n\"а\" – \"б\"\n",
       {{1, 0, E, "V 2: there is no question 2"},
        {2, 6, E, "U+2603"},
        {4, 5, E, "U+2013"},
        {4, 0, E, "ошибка нечетности"}}},
      {"cp866_bytes_under_a_text_name", "pole.txt", utf8_to_cp866("[1]\r\nЯ $\r\n#\r\n\"\"\r\n"),
       {{0, 0, E, "not UTF-8 text"}, {2, 1, E, "byte 9Fh is not UTF-8"}}},
      {"no_text_at_all_gives_the_first_fifty", "bin.dat", std::string(60, '\x8f'),
       {{0, 0, E, "10 more characters that cannot be converted"},
        {0, 0, E, "not UTF-8 text"},
        {1, 1, E, "byte 8Fh is not UTF-8"}}, size_t(CHECK_PROBLEMS_SHOWN) + 2},
      {"catalogue_source_by_its_name", "katalog.txt", "[Стр 1]\nЗаголовок\nPOLE  поле\n", {}},
      {"catalogue_source_with_an_empty_topic", "Katalog.txt", "[Стр 1]\nЗаголовок\nPOLE\n\n",
       {{4, 0, E, "empty topic line"}}},
      {"utf8_under_a_lesson_name", "NEW.alb", "[1]\nВопрос $\nОтвет #\n\"ключ\" В \"к\"\n",
       {{0, 0, E, "UTF-8 text, not CP866"}, {4, 8, E, "\"В\" (U+0412)"}}},
  };
}

class SourceCheck : public InTempDir, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceCheck, GivesExactlyItsFindings) {
  const SourceCase& c = GetParam();
  // The catalogue rows name POLE, which must exist or they would gain a finding about a missing
  // lesson.
  ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
  ASSERT_TRUE(dir.write_file(c.file, c.bytes));
  Findings f;
  check_file(c.file, &f);
  // A total of 0 means the expected list is complete. Otherwise the list holds the first findings
  // alone, and the rest are merely counted.
  ASSERT_EQ(f.list.size(), c.total ? c.total : c.expect.size()) << describe(f);
  for (size_t i = 0; i < c.expect.size(); ++i) {
    EXPECT_EQ(f.list[i].file, c.file);
    EXPECT_EQ(f.list[i].line, std::get<0>(c.expect[i])) << describe(f);
    EXPECT_EQ(f.list[i].column, std::get<1>(c.expect[i])) << describe(f);
    EXPECT_EQ(f.list[i].kind, std::get<2>(c.expect[i])) << describe(f);
    EXPECT_NE(f.list[i].text.find(std::get<3>(c.expect[i])), std::string::npos) << describe(f);
  }
}

// The case names go into the test names unchanged, so a new row needs a name that is unique and
// has no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Table, SourceCheck, ::testing::ValuesIn(source_cases()),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// A lesson file of the folder that is UTF-8 (copied in before its import)
// is said to be so, and its findings are those of its text.
TEST_F(CourseFolder, Utf8LessonFileIsSaidToBeUtf8) {
  write_sound_course();
  // Apart from its encoding and the missing topic line the lesson is sound, so exactly two
  // findings remain. A third would mean that its text had not been converted before the check.
  ASSERT_TRUE(dir.write_file("VREM.alb", "[1]\nВопрос $\nОтвет #\n\"ключ\"\n"));
  Findings f = check();
  EXPECT_TRUE(has(f, "VREM.alb", 0, E, "UTF-8 text, not CP866")) << describe(f);
  EXPECT_TRUE(has(f, "VREM.alb", 0, W, "names this lesson")) << describe(f);
  EXPECT_EQ(f.list.size(), 2u) << describe(f);
}

}  // namespace
