// Field table of the grade list and the extraction of its values.
#include "tutor/authoring/grade_fields.h"

#include "platform/base/cp866.h"

static constexpr auto KEY_SURNAME = cp866("Фамилия:");
static constexpr auto KEY_TOPIC = cp866("Тема занятия:");
static constexpr auto KEY_MARK = cp866("оценка:");
static constexpr auto KEY_RIGHT = cp866("правильных ответов:");
static constexpr auto KEY_WRONG = cp866("неверных ответов:");
static constexpr auto KEY_TIME = cp866("затраченное время:");
static constexpr auto NOT_GIVEN = cp866("не указана");
static constexpr auto NOT_GIVEN_WIDE = cp866("    не указана");
static constexpr auto NONE = cp866("нет");

// Entries stand in GradeField order, since the enum value is the index. A value is at most last -
// first + 1 characters, so the grade takes 14 - 8 + 1 = 7 cells from column 46, clear of the time
// at 55.
const GradeFieldInfo GRADE_FIELDS[GRADE_FIELD_COUNT] = {
    {KEY_SURNAME, 8, 28, 22, NOT_GIVEN_WIDE},
    {KEY_TOPIC, 13, 22, 8, NOT_GIVEN},
    {KEY_MARK, 8, 14, 46, NONE},
    {KEY_RIGHT, 20, 23, 67, NONE},
    {KEY_WRONG, 18, 21, 74, NONE},
    {KEY_TIME, 19, 27, 55, "*******"},
};

bool grade_field_value(std::string_view line, GradeField f, std::string* value) {
  const GradeFieldInfo& info = GRADE_FIELDS[f];
  size_t at = line.find(info.key);
  if (at == std::string_view::npos) return false;
  size_t p = at + 1;  // positions count from 1
  size_t first = p + size_t(info.first), last = p + size_t(info.last);
  // Leaving here also keeps substr below from starting past the end of a short line, which would
  // throw.
  if (line.size() <= first) {
    *value = std::string(info.placeholder);
    return true;
  }
  // Both ends are inclusive: a grade key opening the line gives p = 1, so positions 9 to 15 are
  // taken, fewer if the line ends sooner.
  size_t stop = line.size() < last ? line.size() : last;
  *value = std::string(line.substr(first - 1, stop - first + 1));
  return true;
}

void grade_row_clear(GradeRow* row) {
  for (int i = 0; i < 80; ++i) {
    row->cell[i] = ' ';
    row->written[i] = false;
  }
}

void grade_row_take_line(GradeRow* row, std::string_view line) {
  std::string value;
  for (int f = 0; f < GRADE_FIELD_COUNT; ++f) {
    // A missing key skips only its own field, so one line can fill several.
    if (!grade_field_value(line, GradeField(f), &value)) continue;
    int col = GRADE_FIELDS[f].column;
    for (size_t i = 0; i < value.size() && col - 1 + int(i) < 80; ++i) {
      row->cell[col - 1 + i] = value[i];
      // Blanks within a value are marked too; grade_show_row leaves unmarked cells alone, which
      // preserves the row number.
      row->written[col - 1 + i] = true;
    }
  }
}
