// The fields of the grade list taken from results-file lines.
#include <gtest/gtest.h>

#include "platform/base/cp866.h"
#include "tests/support/screen_rows.h"
#include "tutor/authoring/grade_fields.h"
#include "tutor/authoring/viewer_model.h"

namespace {

// The functions under test work on CP866, one byte a letter, so the widths and columns below count
// letters.
std::string c(std::string_view utf8) { return utf8_to_cp866(utf8); }

// A line, the field looked for in it, whether it is found, and the value then expected; value is
// not compared when found is false.
struct FieldCase {
  const char* line;
  GradeField field;
  bool found;
  const char* value;
};

// A value begins right after the label's colon and is cut to its column's width: 21 for the
// surname with its leading blank, 10 for the topic, 7 for the mark, 4 for the right answers, 9 for
// the time. So " 12 минуты", ten letters, loses its last one. A label followed by nothing or one
// blank gives the placeholder. The mark's label may stand anywhere in a line, but "самооценке:"
// does not match it.
TEST(GradeFields, ValuesPlaceholdersAndCuts) {
  const FieldCase cases[] = {
      {"Фамилия: Иванов", GRADE_SURNAME, true, " Иванов"},
      {"Фамилия: ", GRADE_SURNAME, true, "    не указана"},
      {"Фамилия:", GRADE_SURNAME, true, "    не указана"},
      {"Фамилия: Константинопольский-Задунайский", GRADE_SURNAME, true, " Константинопольский-"},
      {"Тема занятия: lesson1", GRADE_TOPIC, true, " lesson1"},
      {"Тема занятия: verylongtopicname", GRADE_TOPIC, true, " verylongt"},
      {"Тема занятия:", GRADE_TOPIC, true, "не указана"},
      {"Ваша ориентировочная оценка: удовлетворительно", GRADE_MARK, true, "удовлет"},
      {"Ваша ориентировочная оценка: плохо", GRADE_MARK, true, "плохо"},
      {"Ваша ориентировочная оценка: ", GRADE_MARK, true, "нет"},
      {"из них по самооценке:  1 ", GRADE_MARK, false, ""},
      {"правильных ответов:  3 ", GRADE_RIGHT, true, " 3 "},
      {"правильных ответов:  1234 ", GRADE_RIGHT, true, " 123"},
      {"правильных ответов: ", GRADE_RIGHT, true, "нет"},
      {"неверных ответов:  2 ", GRADE_WRONG, true, " 2 "},
      {"затраченное время:  5 минут", GRADE_TIME, true, " 5 минут"},
      {"затраченное время:  12 минуты", GRADE_TIME, true, " 12 минут"},
      {"затраченное время: ", GRADE_TIME, true, "*******"},
      {"  мой ответ: оценка: хорошая", GRADE_MARK, true, "хорошая"},
      {"ничего", GRADE_SURNAME, false, ""},
  };
  for (const FieldCase& k : cases) {
    // A fresh start value for each case shows up a call that reports success without setting it.
    std::string value = "unset";
    EXPECT_EQ(grade_field_value(c(k.line), k.field, &value), k.found) << k.line;
    if (k.found) {
      EXPECT_EQ(value, c(k.value)) << k.line;
    }
  }
}

std::string shown(const GradeRow& row) {
  // The length is given as 80, so the cells need no terminator.
  return cp866_to_utf8(without_trailing_blanks(std::string_view(row.cell, 80)));
}

// A later value is laid over the earlier one from the same column, with no clearing in between:
// the three letters " Ли" replace " Пе" and "тров-Водкин" stays behind them.
TEST(GradeRow, LastOccurrenceWinsWithoutErasingALongerOne) {
  GradeRow row;
  grade_row_clear(&row);
  grade_row_take_line(&row, c("Фамилия: Петров-Водкин"));
  grade_row_take_line(&row, c("Фамилия: Ли"));
  std::string s = shown(row);
  // The 21 columns before the surname are blank, one byte each in UTF-8 too, so byte 21 is where
  // column 22 starts.
  EXPECT_EQ(s.substr(0, 21), std::string(21, ' '));
  EXPECT_EQ(s.substr(21), " Литров-Водкин");
  EXPECT_FALSE(row.written[0]);
  EXPECT_TRUE(row.written[21]);
}

// The question line also holds "время:" but must not count as the time: its " 14:30:02" is one
// letter longer than " 7 минут" and would leave a 2 in column 63. In the same way the
// self-assessment line, coming after the mark, must not overwrite it.
TEST(GradeRow, WholeFileGivesEveryColumn) {
  GradeRow row;
  grade_row_clear(&row);
  for (const char* l : {"Фамилия: Иванов", "Тема занятия: les1", "  ", "Вопрос N 1   время: 14:30:02",
                        "Ваша ориентировочная оценка: отлично", "правильных ответов:  4 ",
                        "из них по самооценке:  0 ", "неверных ответов:  1 ", "затраченное время:  7 минут"})
    grade_row_take_line(&row, c(l));
  std::string want(80, ' ');
  // Columns count from 1; replacing as many blanks as v has letters keeps the row at 80.
  auto put = [&want](int col, std::string_view v) { want.replace(size_t(col - 1), v.size(), v); };
  put(8, c(" les1"));
  put(22, c(" Иванов"));
  put(46, c("отлично"));
  put(55, c(" 7 минут"));
  put(67, c(" 4 "));
  put(74, c(" 1 "));
  EXPECT_EQ(std::string(row.cell, 80), want);
}

TEST(ViewerDescription, SurnameAndTopicFromTheFirstLines) {
  ViewerDescription d;
  viewer_take_line(&d, c("Фамилия: Иванов"));
  viewer_take_line(&d, c("Тема занятия: les1"));
  viewer_take_line(&d, c("Фамилия: Поздний"));  // after the topic line: not read
  EXPECT_TRUE(d.done);
  // Four blanks join the two values, and the topic brings its own leading one, which makes five.
  EXPECT_EQ(viewer_description_text(d), c(" Иванов     les1"));

  // A surname line that never came leaves its part empty; the placeholder below is for a line that
  // came without a value.
  ViewerDescription no_surname;
  viewer_take_line(&no_surname, c("Тема занятия: x"));
  EXPECT_EQ(viewer_description_text(no_surname), c("     x"));

  ViewerDescription empty;
  viewer_take_line(&empty, c("Фамилия: "));
  viewer_take_line(&empty, c("Тема занятия: "));
  EXPECT_EQ(viewer_description_text(empty), c("НЕ УКАЗАНА    НЕ УКАЗАНА"));

  // The cuts are those of the grade list: 21 letters of surname and 10 of topic, leading blanks
  // included.
  ViewerDescription cut;
  viewer_take_line(&cut, c("Фамилия: Абвгдежзийклмнопрстуфх"));
  viewer_take_line(&cut, c("Тема занятия: 1234567890123"));
  EXPECT_EQ(viewer_description_text(cut), c(" Абвгдежзийклмнопрсту     123456789"));
}

// Grid moves: a case is the number of files, the start entry, the move
// and the entry selected after it.
struct MoveCase {
  // Entries count from 1 and fill rows of four from left to right.
  int count, from;
  ViewerMove move;
  int to;
};

TEST(ViewerGridMoves, Cases) {
  const MoveCase cases[] = {
      {1, 1, VIEWER_RIGHT, 1}, {1, 1, VIEWER_LEFT, 1}, {1, 1, VIEWER_UP, 1}, {1, 1, VIEWER_DOWN, 1},
      {1, 1, VIEWER_HOME, 1},  {1, 1, VIEWER_END, 1},
      {5, 3, VIEWER_DOWN, 5},  // to the second row, column lowered to 1
      {5, 5, VIEWER_RIGHT, 1}, {5, 1, VIEWER_LEFT, 5}, {5, 4, VIEWER_RIGHT, 5}, {5, 5, VIEWER_LEFT, 4},
      {5, 2, VIEWER_UP, 5},    // from row 1 to the last row
      {5, 5, VIEWER_DOWN, 1},  {5, 5, VIEWER_UP, 1}, {5, 3, VIEWER_END, 5}, {5, 4, VIEWER_HOME, 1},
      {8, 2, VIEWER_UP, 6},    {8, 7, VIEWER_DOWN, 3},
      // More than one screen: rows go on over the pages.
      {85, 80, VIEWER_RIGHT, 81}, {85, 78, VIEWER_DOWN, 82}, {85, 83, VIEWER_DOWN, 85}, {85, 85, VIEWER_DOWN, 1},
      {85, 2, VIEWER_UP, 85}, {85, 1, VIEWER_LEFT, 85}, {85, 85, VIEWER_RIGHT, 1},
  };
  for (const MoveCase& k : cases) {
    ViewerGrid v;
    viewer_grid_init(&v, k.count);
    // Entry 7 becomes row 2, column 3: 6 / 4 + 1 and 6 % 4 + 1.
    v.r = (k.from - 1) / 4 + 1;
    v.g = (k.from - 1) % 4 + 1;
    viewer_grid_move(&v, k.move);
    EXPECT_EQ(viewer_entry(v), k.to) << k.count << " files, from " << k.from << " move " << k.move;
    // A short last row is where a move could land beyond the files: from 83 of 85, Down keeps to
    // entry 85, the only one in row 22.
    EXPECT_LE(viewer_entry(v), k.count);
  }
}

// 85 files make 21 full rows and one row of a single entry. A page holds 20 rows, so row 22 is on
// the second page, number 1.
TEST(ViewerGridMoves, PagesOfEightyEntries) {
  ViewerGrid v;
  viewer_grid_init(&v, 85);
  EXPECT_EQ(viewer_rows(v), 22);
  EXPECT_EQ(viewer_page(v), 0);
  viewer_grid_move(&v, VIEWER_END);
  EXPECT_EQ(viewer_page(v), 1);
  EXPECT_EQ(viewer_row_entries(v, 22), 1);
  EXPECT_EQ(viewer_row_entries(v, 21), 4);
  // Every entry is reached by Right from the first.
  viewer_grid_move(&v, VIEWER_HOME);
  // The loop crosses the ends of rows and the page change from 80 to 81, so Right may neither skip
  // nor repeat an entry there.
  for (int i = 2; i <= 85; ++i) {
    viewer_grid_move(&v, VIEWER_RIGHT);
    ASSERT_EQ(viewer_entry(v), i);
  }
}

}  // namespace
