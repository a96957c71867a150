// A results file as the grade list reads it: every value lands inside the
// 80 columns of its row and never before its own column.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_lines.h"
#include "tutor/authoring/grade_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  GradeRow row;
  grade_row_clear(&row);
  fuzz_each_line(text, [&row](std::string_view line) {
    grade_row_take_line(&row, line);
    std::string value;
    for (int f = 0; f < GRADE_FIELD_COUNT; ++f) {
      if (!grade_field_value(line, GradeField(f), &value)) continue;
      const GradeFieldInfo& info = GRADE_FIELDS[f];
      assert(value.size() <= size_t(info.last - info.first + 1) || value == info.placeholder);
    }
  });
  for (int c = 0; c < 7; ++c) assert(!row.written[c]);  // the running number's place
  return 0;
}
