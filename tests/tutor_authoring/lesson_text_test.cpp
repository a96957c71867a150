// Key-string conversion, lesson names and block replacement.
#include <gtest/gtest.h>

#include "platform/base/cp866.h"
#include "tutor/authoring/lesson_text.h"

namespace {

// Runs the lesson text functions on strings in memory, with no screen or folder involved. Line
// splitting, block search and rebuilding form one chain: the search turns a question number into a
// half-open range of line indexes, the rebuild swaps that range for a new block, and its output is
// split again for comparison. Cyrillic literals pass through this UTF-8 to CP866 conversion first,
// because key strings are compared as code page bytes.
std::string c(std::string_view utf8) { return utf8_to_cp866(utf8); }

// In a run of separators the first one decides: "a+,b" joins with И, "a,,b" with a single V.
// Separators at either end vanish, spaces inside a key stay, and input without any key still
// yields one empty quoted pair.
TEST(ConvertKeys, Cases) {
  struct Case {
    const char* typed;
    const char* keys;
  } cases[] = {
      {"КЛЮЧ1 + КЛЮЧ2 , КЛЮЧ3", "\"КЛЮЧ1\"И\"КЛЮЧ2\"V\"КЛЮЧ3\""},
      {"a+b", "\"a\"И\"b\""},
      {"a,b", "\"a\"V\"b\""},
      {"a,,b", "\"a\"V\"b\""},
      {"a+,b", "\"a\"И\"b\""},
      {"a,", "\"a\""},
      {"a + ", "\"a\""},
      {"a,b+", "\"a\"V\"b\""},
      {"a + , ", "\"a\""},
      {"+a", "\"a\""},
      {" , a", "\"a\""},
      {"", "\"\""},
      {"   ", "\"\""},
      {"+", "\"\""},
      {" , + ", "\"\""},
      {"цифровая система", "\"цифровая система\""},
      {"  цифровая система  +  АТС ", "\"цифровая система\"И\"АТС\""},
      {"два  слова,три", "\"два  слова\"V\"три\""},
      {"a+ ,b", "\"a\"И\"b\""},
  };
  for (const Case& k : cases) EXPECT_EQ(convert_keys(c(k.typed)), c(k.keys)) << k.typed;
}

TEST(LessonName, EmptyIsNonameAndOnlyBareNamesPass) {
  std::string name;
  ASSERT_TRUE(lesson_file_name("", &name));
  EXPECT_EQ(name, "NONAME.ALB");
  ASSERT_TRUE(lesson_file_name("Lesson_2", &name));
  EXPECT_EQ(name, "Lesson_2.ALB");
  for (const char* bad : {"../x", "a/b", "/etc/passwd", "C:LES", "a\\b", "..", "x..y"}) {
    // Set again on each pass, so a refused name that still wrote to the output would show.
    name = "unchanged";
    EXPECT_FALSE(lesson_file_name(bad, &name)) << bad;
    EXPECT_EQ(name, "unchanged") << bad;
  }
}

TEST(LessonLines, SplitKeepsLongLinesAndStopsAtEndOfFileByte) {
  std::string long_line(300, 'x');
  auto lines = lesson_split_lines("a\r\n" + long_line + "\r\nb\nlast");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], long_line);
  EXPECT_EQ(lines[2], "b");
  EXPECT_EQ(lines[3], "last");
  // The 0x1A byte ends the text: "a", the empty line and "b" count, "zz" does not.
  EXPECT_EQ(lesson_split_lines("a\r\n\r\nb\r\n\x1azz").size(), 3u);
  EXPECT_TRUE(lesson_split_lines("").empty());
}

class Blocks : public ::testing::Test {
 protected:
  std::vector<std::string> lines = {"intro", "[1] 2V ", "q1 $", "a1 #", "\"k\"",
                                    "[12] 3V ", "q12 $", "a12 #", "\"k\"", "[3] 3. ", "q3 $", "#", "\"\"&"};
  std::vector<std::string> block = {"[X] ", "new $", "#", "\"\""};
  // 99 lies past the 13 lines, so a search that left its outputs unset would fail the checks.
  size_t first = 99, end = 99;
};

TEST_F(Blocks, FindsTheNumberExactly) {
  lesson_find_block(lines, "12", &first, &end);
  EXPECT_EQ(first, 5u);
  EXPECT_EQ(end, 9u);
  lesson_find_block(lines, "1", &first, &end);  // not [12]
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(end, 5u);
  lesson_find_block(lines, "3", &first, &end);  // the last block runs to the end
  EXPECT_EQ(first, 9u);
  EXPECT_EQ(end, lines.size());
  // An absent number gives an empty range at the end of the lines.
  lesson_find_block(lines, "7", &first, &end);
  EXPECT_EQ(first, lines.size());
  EXPECT_EQ(end, lines.size());
  // Only a "[" in the first column starts a block.
  std::vector<std::string> indented = {" [5] 1V ", "[5] 2V ", "x"};
  lesson_find_block(indented, "5", &first, &end);
  EXPECT_EQ(first, 1u);
}

TEST_F(Blocks, RebuildReplacesOnlyTheBlock) {
  lesson_find_block(lines, "12", &first, &end);
  std::string out = lesson_rebuild(lines, first, end, block);
  std::vector<std::string> want = {"intro", "[1] 2V ", "q1 $", "a1 #", "\"k\"", "[X] ", "new $",
                                   "#", "\"\"", "[3] 3. ", "q3 $", "#", "\"\"&"};
  EXPECT_EQ(lesson_split_lines(out), want);
  // Splitting accepts a bare LF too, so the CR LF ending is checked on the raw text.
  EXPECT_EQ(out.substr(0, 7), "intro\r\n");

  lesson_find_block(lines, "99", &first, &end);
  // Here first equals end, so nothing is removed and the block is appended.
  out = lesson_rebuild(lines, first, end, block);
  std::vector<std::string> appended = lines;
  appended.insert(appended.end(), block.begin(), block.end());
  EXPECT_EQ(lesson_split_lines(out), appended);
}

}  // namespace
