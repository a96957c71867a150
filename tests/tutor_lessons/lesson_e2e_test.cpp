// The built tutor in tmux: a student works through the bundled lesson POLE
// with a repeated, a right and a wrong answer and reaches the grade screen;
// the results file holds every answer and the totals.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/tutor_e2e.h"

namespace {

struct LessonE2E : ::testing::Test {
  TempDir dir;
  TmuxSession tm;
  void answer(const std::string& utf8) {
    tm.text(utf8);
    tm.keys({"Enter"});
  }
};

TEST_F(LessonE2E, StudentCompletesLessonPole) {
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  ASSERT_TRUE(tutor_e2e_start(&tm, dir, TUTOR_BINARY));
  tm.keys({"x"});
  ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы"));
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("введите вашу фамилию:"));
  answer("Петров");
  ASSERT_TRUE(tm.wait_for("Выбирайте тему занятия"));
  tm.keys({"Enter"});  // POLE, the first topic
  ASSERT_TRUE(tm.wait_for("соединяет их между собой."));

  // Question 1 is repeated once after a wrong answer, then answered right.
  answer("не знаю");
  ASSERT_TRUE(tm.wait_for("Вы ответили неверно или неточно, повторяю вопрос:"));
  answer("звено A и звено B, промежуточные линии");
  ASSERT_TRUE(tm.wait_for("П Р А В И Л Ь Н Ы Й   О Т В Е Т:"));
  ASSERT_TRUE(tm.wait_for("ваш счет:  2"));
  EXPECT_NE(tm.row(1).find("┌───────────────┐"), std::string::npos);
  tm.keys({"Space"});

  // Question 2 right: 100 %, so the harder question 4 comes next.
  ASSERT_TRUE(tm.wait_for("Ответ дайте числом."));
  answer("12");
  ASSERT_TRUE(tm.wait_for("ваш счет:  4"));
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("существует свободный путь."));

  // Question 4 wrong: its wrong-answer branch leads to question 7.
  answer("не знаю");
  ASSERT_TRUE(tm.wait_for("ваш счет:  4"));  // the branch counts nothing
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("(МСЗ ПЛ или МСЗ ВЫХ)?"));
  answer("1 - свободна, 0 - занята");
  ASSERT_TRUE(tm.wait_for("ваш счет:  6"));
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("обрабатывать следующую заявку?"));
  answer("сбросить в 0 разряды ПЛ и выхода");
  ASSERT_TRUE(tm.wait_for("ваш счет:  8"));
  tm.keys({"Space"});

  // Question 9 finally wrong: no self-assessment there, so it is counted.
  ASSERT_TRUE(tm.wait_for("связана одной ПЛ?"));
  answer("два");
  ASSERT_TRUE(tm.wait_for("(внутренняя блокировка)."));
  tm.keys({"Space"});

  ASSERT_TRUE(tm.wait_for("У Р О К   З А К О Н Ч Е Н"));
  EXPECT_EQ(tm.row(5), "              │  Ваша ориентировочная оценка: отлично            │");
  EXPECT_EQ(tm.row(6), "              │  правильных ответов:  4                          │");
  EXPECT_EQ(tm.row(7), "              │  из них по самооценке:  0                        │");
  EXPECT_EQ(tm.row(8), "              │  неверных ответов:  1                            │");
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы"));
  tm.keys({"Up", "Enter"});
  ASSERT_TRUE(tm.wait_for("EXIT=0")) << tm.capture();

  std::vector<std::string> names = tutor_results_files(dir);
  ASSERT_EQ(names.size(), 1u);
  const std::string& name = names[0];
  std::string bytes;
  ASSERT_TRUE(dir.read_file(name, &bytes));
  std::vector<std::string> questions;
  const std::regex line(utf8_to_cp866("Вопрос N ([0-9]+)   время: [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"));
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), line), end; it != end; ++it)
    questions.push_back((*it)[1]);
  EXPECT_EQ(questions, (std::vector<std::string>{"1", "1", "2", "4", "7", "8", "9"}));
  EXPECT_EQ(bytes.rfind(utf8_to_cp866("Фамилия: Петров\r\nТема занятия: POLE\r\n  \r\n"), 0), 0u);
  EXPECT_NE(bytes.find(utf8_to_cp866("\r\nзвено A и звено B, промежуточные линии\r\n")), std::string::npos);
  EXPECT_NE(bytes.find(utf8_to_cp866("  \r\nВаша ориентировочная оценка: отлично\r\nправильных ответов:  4 \r\n"
                      "из них по самооценке:  0 \r\nневерных ответов:  1 \r\nзатраченное время: ")),
            std::string::npos);
}

}  // namespace
