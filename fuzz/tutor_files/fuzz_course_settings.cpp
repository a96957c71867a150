// Any bytes as a course's KURS.INI: the reader gives settings and a problem
// per line that sets nothing, never more problems than lines, and every
// problem on a line of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tutor/files/course_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<CourseSettingsProblem> problems;
  CourseSettings s = course_settings_parse(bytes, &problems);
  int lines = int(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  FUZZ_CHECK(int(problems.size()) <= lines);
  for (const CourseSettingsProblem& p : problems) FUZZ_CHECK(p.line >= 1 && p.line <= lines);
  // Without the problems asked for, the same settings.
  CourseSettings again = course_settings_parse(bytes);
  FUZZ_CHECK(again.keys.any_case == s.keys.any_case && again.keys.yo_as_e == s.keys.yo_as_e);
  return 0;
}
