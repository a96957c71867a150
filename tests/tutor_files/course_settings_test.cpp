// The course settings file KURS.INI: what each line sets, and each line
// that sets nothing named for the checker.
#include <gtest/gtest.h>

#include "tests/support/in_temp_dir.h"
#include "platform/base/dosfile.h"
#include "tutor/files/course_settings.h"

namespace {

using namespace std::literals;

struct SettingsCase {
  std::string_view text;
  bool any_case, yo_as_e;
  int problems;
  CourseSettingsProblemKind first_kind;
  int first_line;
};

const SettingsCase SETTINGS_CASES[] = {
    {""sv, false, false, 0, SETTINGS_NOT_A_SETTING, 0},
    {"keys-case = any\r\n"sv, true, false, 0, SETTINGS_NOT_A_SETTING, 0},
    {"keys-yo = e"sv, false, true, 0, SETTINGS_NOT_A_SETTING, 0},
    {"; comment\r\n# another\r\n\r\n  KEYS-CASE=Any  \r\n\tkeys-yo\t=\tE\r\n"sv, true, true, 0, SETTINGS_NOT_A_SETTING, 0},
    {"keys-case = exact\r\n"sv, false, false, 0, SETTINGS_NOT_A_SETTING, 0},
    // Lines that set nothing leave the rest standing.
    {"keys-case = any\r\nkeys-cse = any\r\n"sv, true, false, 1, SETTINGS_UNKNOWN_NAME, 2},
    {"keys-case = yes\r\nkeys-yo = e\r\n"sv, false, true, 1, SETTINGS_UNKNOWN_VALUE, 1},
    {"keys-case any\r\n"sv, false, false, 1, SETTINGS_NOT_A_SETTING, 1},
    {"= any\r\n"sv, false, false, 1, SETTINGS_NOT_A_SETTING, 1},
    {"[keys]\r\nkeys-case = any\r\n"sv, true, false, 1, SETTINGS_NOT_A_SETTING, 1},
    {"keys-case = any\r\nkeys-case = exact\r\n"sv, false, false, 1, SETTINGS_TWICE, 2},
    // Byte 1Ah ends the text, as in every text file of the course.
    {"keys-yo = e\r\n\x1akeys-case = any\r\n"sv, false, true, 0, SETTINGS_NOT_A_SETTING, 0},
    // Bytes that are no text at all are only problems, never a crash.
    {"\xff\xfe=\x01\r\n\0\0"sv, false, false, 2, SETTINGS_UNKNOWN_NAME, 1},
};

TEST(CourseSettings, EachLineSetsOrIsNamed) {
  for (const SettingsCase& c : SETTINGS_CASES) {
    std::string text(c.text);
    std::vector<CourseSettingsProblem> problems;
    CourseSettings s = course_settings_parse(text, &problems);
    EXPECT_EQ(s.keys.any_case, c.any_case) << text;
    EXPECT_EQ(s.keys.yo_as_e, c.yo_as_e) << text;
    ASSERT_EQ(int(problems.size()), c.problems) << text;
    if (c.problems > 0) {
      EXPECT_EQ(problems[0].kind, c.first_kind) << text;
      EXPECT_EQ(problems[0].line, c.first_line) << text;
    }
  }
}

class SettingsFolder : public InTempDir {};

TEST_F(SettingsFolder, ReadFromTheCourseFolderInAnyCaseOfItsName) {
  CourseSettings s;
  ASSERT_EQ(course_settings_read(&s), 0);  // no file: the format's own matching
  EXPECT_FALSE(s.keys.any_case);
  ASSERT_EQ(dos_replace("kurs.ini", "keys-case = any\r\nkeys-yo = e\r\n"), 0);
  ASSERT_EQ(course_settings_read(&s), 0);
  EXPECT_TRUE(s.keys.any_case);
  EXPECT_TRUE(s.keys.yo_as_e);
}

TEST(CourseSettings, NamesAndValuesForMessages) {
  EXPECT_EQ(course_settings_names(), "keys-case, keys-yo");
  EXPECT_EQ(course_settings_values("keys-case"), "exact, any");
  EXPECT_EQ(course_settings_values("KEYS-YO"), "exact, e");
  EXPECT_EQ(course_settings_values("other"), "");
}

}  // namespace
