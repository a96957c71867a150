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

std::string describe(const Findings& f) {
  std::string s;
  for (const Finding& x : f.list) s += "  " + finding_line(x) + "\n";
  return s;
}

const char LESSON[] = "[1]\r\nQ $\r\nA #\r\n\"a\"\r\n";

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

class CatalogueCheck : public InTempDir, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueCheck, GivesExactlyItsFindings) {
  const CatalogueCase& c = GetParam();
  ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
  ASSERT_TRUE(dir.write_file("SKAN.alb", LESSON));
  Findings f;
  std::string here;
  std::vector<std::string> named;
  check_catalogue("Katalog.alb", utf8_to_cp866(c.utf8), &here, &named, &f);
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
  void write_sound_course() {
    ASSERT_TRUE(dir.write_file("Katalog.alb", "[1]\r\nT\r\nPOLE\r\n"));
    ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
    ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("abc")));
  }
  Findings check() {
    Findings f;
    check_folder(".", "", &f);
    return f;
  }
};

TEST_F(CourseFolder, SoundCourseGivesNoFinding) {
  write_sound_course();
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
  ASSERT_EQ(chdir("/"), 0);
  Findings f;
  check_folder(dir.path, "course/", &f);
  EXPECT_TRUE(has(f, "course/extra.alb", 0, W, "names this lesson")) << describe(f);
}

TEST_F(CourseFolder, MissingCatalogueAndPasswordFile) {
  ASSERT_TRUE(dir.write_file("POLE.alb", LESSON));
  Findings f = check();
  EXPECT_TRUE(has(f, "Katalog.alb", 0, E, "no catalogue")) << describe(f);
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "missing")) << describe(f);
  EXPECT_EQ(f.list.size(), 2u) << describe(f);
}

TEST_F(CourseFolder, PasswordFileThatDoesNotDecode) {
  write_sound_course();
  ASSERT_TRUE(dir.write_file("PAROL.AOS", " 12685 \r\n abc \r\n"));
  Findings f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "no encoded character")) << describe(f);
  ASSERT_TRUE(dir.write_file("PAROL.AOS", " 999999 \r\n"));
  f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, E, "no encoded character")) << describe(f);
}

TEST_F(CourseFolder, EmptyPasswordIsWarnedAbout) {
  write_sound_course();
  ASSERT_TRUE(dir.write_file("PAROL.AOS", ""));
  Findings f = check();
  EXPECT_TRUE(has(f, "PAROL.AOS", 0, W, "password is empty")) << describe(f);
}

// A results file whose reading fails (made to fail in the file layer:
// root reads any file whatever its permissions).
TEST_F(CourseFolder, ResultsFileThatCannotBeRead) {
  write_sound_course();
  dos_fault_reset();
  check();
  int ops_without = dos_op_count();
  ASSERT_TRUE(dir.write_file("OT101010.stu", "Фамилия: X\r\n"));
  dos_fault_reset();
  dos_fault_at(ops_without + 1, EIO);  // the open after the listing
  Findings f = check();
  EXPECT_TRUE(has(f, "OT101010.stu", 0, E, "cannot be read")) << describe(f);
  EXPECT_EQ(f.list.size(), 1u) << describe(f);
}

TEST(BundledCourseFolder, GivesNoFinding) {
  Findings f;
  check_folder(source_path("course"), "course/", &f);
  EXPECT_TRUE(f.list.empty()) << describe(f);
}

}  // namespace
