// A results file as the grade list reads it: every value lands inside the
// 80 columns of its row and never before its own column.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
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
      FUZZ_CHECK(value.size() <= size_t(info.last - info.first + 1) || value == info.placeholder);
    }
  });
  for (int c = 0; c < 7; ++c) FUZZ_CHECK(!row.written[c]);  // the running number's place
  // Nothing is written outside the places of the fields (column 1-based,
  // as wide as the value or its placeholder).
  bool place[80] = {};
  for (const GradeFieldInfo& info : GRADE_FIELDS) {
    size_t width = std::max(size_t(info.last - info.first + 1), info.placeholder.size());
    for (size_t c = size_t(info.column - 1); c < 80 && c < size_t(info.column - 1) + width; ++c) place[c] = true;
  }
  for (int c = 0; c < 80; ++c) FUZZ_CHECK(!row.written[c] || place[c]);
  return 0;
}
