// UTF-8 import and export: lossless round trips, line ends, characters
// with no CP866 code.
#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tutor-course/course_convert.h"

namespace {

// Checks import_text and export_text directly, in memory, with the files of the course folder and
// with made-up strings as input. Round trips show that CP866 bytes survive the way to UTF-8 and
// back, and the remaining tests fix each direction by itself: line ends, the byte order mark, the
// character table and the list of problems. bundled_files supplies names for the first test; if
// the folder cannot be opened it returns an empty list, which that test's minimum count turns into
// a failure.
std::vector<std::string> bundled_files() {
  std::vector<std::string> names;
  DIR* d = opendir(source_path("course").c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  return names;
}

TEST(Convert, ExportThenImportGivesBackEveryBundledFile) {
  std::vector<std::string> names = bundled_files();
  ASSERT_GE(names.size(), 6u);  // the catalogue, three lessons, the password file, the splash picture
  for (const std::string& n : names) {
    std::string bytes = file_bytes(source_path("course/" + n));
    // An empty string would survive the round trip trivially and prove nothing.
    ASSERT_FALSE(bytes.empty()) << n;
    std::string back;
    std::vector<ConvertProblem> problems;
    ASSERT_TRUE(import_text(export_text(bytes), &back, &problems)) << n;
    EXPECT_EQ(back, bytes) << n;
  }
}

TEST(Convert, EveryByteComesBack) {
  std::string all;
  // The counter is an int so that it can reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  all += "\r\n\r\r\n\n\r";  // CR LF, bare CR, CR before CR LF, bare LF, CR at the end
  std::string back;
  std::vector<ConvertProblem> problems;
  ASSERT_TRUE(import_text(export_text(all), &back, &problems));
  EXPECT_EQ(back, all);
}

// The import's own table gives every character the byte the platform does.
TEST(Convert, ImportAgreesWithThePlatformOnEveryCharacter) {
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Left out are characters that do not map one to one here: CR and LF belong to line-end
    // handling, surrogates have no valid UTF-8 form, and U+FEFF at the start is dropped as a byte
    // order mark.
    if (c == '\r' || c == '\n' || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) continue;
    char utf8[4];
    // Encodes c by hand and yields the byte count; U+2603, for example, becomes E2 98 83 and n is
    // 3.
    int n = c < 0x80 ? (utf8[0] = char(c), 1)
                     : c < 0x800 ? (utf8[0] = char(0xC0 | (c >> 6)), utf8[1] = char(0x80 | (c & 0x3F)), 2)
                                 : (utf8[0] = char(0xE0 | (c >> 12)), utf8[1] = char(0x80 | ((c >> 6) & 0x3F)),
                                    utf8[2] = char(0x80 | (c & 0x3F)), 3);
    std::string out;
    std::vector<ConvertProblem> p;
    // The length is passed explicitly because the array has no terminator and U+0000 must arrive
    // as one byte.
    bool ok = import_text(std::string(utf8, size_t(n)), &out, &p);
    int want = cp866_from_unicode(c);
    // A negative code means CP866 lacks the character, and import must then fail. ASSERT stops at
    // the first disagreement instead of printing thousands.
    ASSERT_EQ(ok, want >= 0) << std::hex << uint32_t(c);
    if (ok) {
      ASSERT_EQ(out, std::string(1, char(want))) << std::hex << uint32_t(c);
    }
  }
}

TEST(Convert, ExportGivesLfLinesAndReadableText) {
  // The last line has no line end, and export must not add one; the tab must stay a tab.
  std::string lesson = utf8_to_cp866("[1] 2V\r\nВопрос\t$\r\nОтвет #\r\n\"ключ\" И \"слово\"");
  EXPECT_EQ(export_text(lesson), "[1] 2V\nВопрос\t$\nОтвет #\n\"ключ\" И \"слово\"");
}

TEST(Convert, LfAndCrLfInputGiveTheSameLesson) {
  std::string a, b;
  std::vector<ConvertProblem> p;
  ASSERT_TRUE(import_text("[1]\nТекст $\nОтвет #\n\"к\"\n", &a, &p));
  ASSERT_TRUE(import_text("[1]\r\nТекст $\r\nОтвет #\r\n\"к\"\r\n", &b, &p));
  EXPECT_EQ(a, b);
  // Equality alone would also hold if both came out with LF, so the expected bytes are spelled
  // out.
  EXPECT_EQ(a, utf8_to_cp866("[1]\r\nТекст $\r\nОтвет #\r\n\"к\"\r\n"));
}

TEST(Convert, ByteOrderMarkIsDropped) {
  std::string out;
  std::vector<ConvertProblem> p;
  ASSERT_TRUE(import_text("\xEF\xBB\xBF[1]\n", &out, &p));
  EXPECT_EQ(out, "[1]\r\n");
}

TEST(Convert, CharactersWithoutCp866CodeAreListedWithLineAndColumn) {
  std::string out;
  std::vector<ConvertProblem> p;
  EXPECT_FALSE(import_text("[1]\nСнег ☃ и €\nok\n\xff\n", &out, &p));
  // ASSERT, because the lines below index three entries.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].line, 2);
  EXPECT_EQ(p[0].column, 6);
  EXPECT_NE(p[0].text.find("U+2603"), std::string::npos);
  EXPECT_EQ(p[1].line, 2);
  EXPECT_EQ(p[1].column, 10);
  EXPECT_NE(p[1].text.find("U+20AC"), std::string::npos);
  EXPECT_EQ(p[2].line, 4);
  EXPECT_EQ(p[2].column, 1);
  EXPECT_NE(p[2].text.find("not UTF-8"), std::string::npos);
}

// Bytes that a lax decoder would read as a character are no UTF-8: an
// overlong "/" (C0 AF, E0 80 AF) or U+07FF (E0 9F BF), a surrogate (U+DFFF), past U+10FFFF, a
// sequence cut short by the line end or the text's end. Each byte that
// starts none is named by itself, and a blank stands in its place.
TEST(Convert, MalformedSequencesAreNotUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> named;  // the bytes named, in order
  } cases[] = {
      {"overlong in two bytes", "a\xC0\xAF" "b", {"C0", "AF"}},
      {"overlong in three bytes", "a\xE0\x80\xAF" "b", {"E0", "80", "AF"}},
      {"overlong U+07FF in three bytes", "a\xE0\x9F\xBF" "b", {"E0", "9F", "BF"}},
      {"overlong in four bytes", "a\xF0\x80\x80\xAF" "b", {"F0", "80", "80", "AF"}},
      {"surrogate", "a\xED\xBF\xBF" "b", {"ED", "BF", "BF"}},
      {"past U+10FFFF", "a\xF4\x90\x80\x80" "b", {"F4", "90", "80", "80"}},
      {"cut short by the line end", "a\xD0\nb", {"D0"}},
      {"cut short by the end", "ab\xE2\x96", {"E2", "96"}},
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<ConvertProblem> p;
    EXPECT_FALSE(import_text(c.bytes, &out, &p)) << c.name;
    std::vector<std::string> named;
    for (const ConvertProblem& q : p) {
      EXPECT_TRUE(q.not_utf8) << c.name << ": " << q.text;
      EXPECT_EQ(q.text.find("has no CP866 code"), std::string::npos) << c.name << ": " << q.text;
      if (q.text.size() > 7) named.push_back(q.text.substr(5, 2));
    }
    EXPECT_EQ(named, c.named) << c.name;
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), long(c.named.size())) << c.name;
    EXPECT_FALSE(is_utf8_text(c.bytes + "\xD0\x96")) << c.name;
  }
}

}  // namespace
