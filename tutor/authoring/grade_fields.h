// The fields of the grade list, taken from the lines of a results file.
#pragma once
#include <string>
#include <string_view>

enum GradeField {
  GRADE_SURNAME,
  GRADE_TOPIC,
  GRADE_MARK,
  GRADE_RIGHT,
  GRADE_WRONG,
  GRADE_TIME,
  GRADE_FIELD_COUNT,  // in the order the keys are looked for in a line
};

struct GradeFieldInfo {
  std::string_view key;  // CP866
  int first, last;       // value from p + first to p + last (p: the key's position)
  int column;            // where the value is shown
  std::string_view placeholder;
};

extern const GradeFieldInfo GRADE_FIELDS[GRADE_FIELD_COUNT];

// The value of field f in a line: false when the key is not in it. A line
// that ends at the value's first position or earlier gives the placeholder.
bool grade_field_value(std::string_view line, GradeField f, std::string* value);

// A file's row of the grade list as it stands after the lines seen so far:
// each value written over the row at its column, so the last occurrence of
// a key wins and a shorter value leaves the end of a longer one.
struct GradeRow {
  char cell[80];
  bool written[80];
};
void grade_row_clear(GradeRow* row);
void grade_row_take_line(GradeRow* row, std::string_view line);
