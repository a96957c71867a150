// The built tutor in tmux: the teacher's whole loop. The password opens the
// lesson editor, a two-question lesson is written, a student works through
// it, its row shows in the grade list, and the viewer shows the results
// file and deletes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/tutor_e2e.h"

namespace {

struct TeacherLoop : ::testing::Test {
  TempDir dir;
  TmuxSession tm;

  void line(const std::string& utf8) {
    if (!utf8.empty()) tm.text(utf8);
    tm.keys({"Enter"});
  }
  // Waits for a prompt, then answers it with one key.
  void answer_key(const std::string& prompt, const std::string& key_text) {
    ASSERT_TRUE(tm.wait_for(prompt)) << tm.capture();
    tm.text(key_text);
  }
  void password() {
    ASSERT_TRUE(tm.wait_for("ВВЕДИТЕ ПАРОЛЬ:")) << tm.capture();
    line("prepod");
    answer_key("ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н):", "н");
  }
  // One text in the editor: the key before it, the text, Esc and "Д".
  void editor_text(const std::string& title, const std::string& utf8) {
    ASSERT_TRUE(tm.wait_for(title)) << tm.capture();
    tm.keys({"Space"});
    ASSERT_TRUE(tm.wait_for("Копия строки")) << tm.capture();
    tm.text(utf8);
    ASSERT_TRUE(tm.wait_for(utf8)) << tm.capture();
    tm.keys({"Escape"});
    answer_key("Записать  [Д;Н] :", "Д");
  }
  void keys_and_self_assessment(const std::string& keys) {
    ASSERT_TRUE(tm.wait_for("Введите строку ключей")) << tm.capture();
    line(keys);
    answer_key("Вы допускаете оценку правильности студентом", "н");
  }
  void to_menu() { ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы")) << tm.capture(); }
};

TEST_F(TeacherLoop, PasswordLessonStudentGradeListViewerAndDelete) {
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  ASSERT_TRUE(dir.write_file("Katalog.alb", utf8_to_cp866("[Страница 1]\r\nУроки преподавателя\r\n"
                                                          "TEACH    Урок из редактора\r\n")));
  ASSERT_TRUE(tutor_e2e_start(&tm, dir, TUTOR_BINARY));
  tm.keys({"Space"});
  to_menu();

  // A wrong password refuses the editor.
  tm.keys({"Down", "Enter"});
  ASSERT_TRUE(tm.wait_for("ВВЕДИТЕ ПАРОЛЬ:"));
  line("nope");
  ASSERT_TRUE(tm.wait_for("ПАРОЛЬ ВВЕДЕН НЕВЕРНО"));
  tm.keys({"Space"});
  to_menu();

  // The lesson editor: two questions in create mode.
  tm.keys({"Down", "Enter"});
  password();
  answer_key("[S;R] :", "S");
  ASSERT_TRUE(tm.wait_for("СОЗДАНИЕ ФАЙЛА ЗАНЯТИЯ"));
  line("TEACH");
  ASSERT_TRUE(tm.wait_for("Введите номер  1  вопроса :")) << tm.capture();
  line("1");
  ASSERT_TRUE(tm.wait_for("Если ответ правилен :"));
  line("2");
  answer_key("Еще будет переход по правильному ответу ?", "н");
  for (const char* prompt : {"Если ответ неправилен :", "Если нужен более легкий вопрос :",
                             "Если нужен более трудный вопрос  :", "Количество повторений вопроса"}) {
    ASSERT_TRUE(tm.wait_for(prompt)) << tm.capture();
    line("");
  }
  editor_text("Вводите  1  вопрос", "Сколько будет два плюс два?");
  editor_text("Вводите ответ", "Четыре.");
  keys_and_self_assessment("4 , четыре");

  ASSERT_TRUE(tm.wait_for("Введите номер  2  вопроса :")) << tm.capture();
  line("+");
  ASSERT_TRUE(tm.wait_for("Введите номер последнего -  2  вопроса :")) << tm.capture();
  line("2");
  for (const char* prompt : {"Если ответ неправилен :", "Если нужен более легкий вопрос :",
                             "Если нужен более трудный вопрос  :", "Количество повторений вопроса"}) {
    ASSERT_TRUE(tm.wait_for(prompt)) << tm.capture();
    line("");
  }
  editor_text("Вводите  2  вопрос", "Столица России?");
  editor_text("Вводите ответ", "Москва.");
  keys_and_self_assessment("москв");
  to_menu();
  ASSERT_TRUE(dir.exists("TEACH.ALB"));

  // A student works through the new lesson.
  tm.keys({"Enter"});  // the menu comes back with item 1 current
  ASSERT_TRUE(tm.wait_for("введите вашу фамилию:")) << tm.capture();
  line("Сидоров");
  ASSERT_TRUE(tm.wait_for("Выбирайте тему занятия"));
  ASSERT_TRUE(tm.wait_for("TEACH    Урок из редактора"));
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("Сколько будет два плюс два?")) << tm.capture();
  line("четыре");
  ASSERT_TRUE(tm.wait_for("П Р А В И Л Ь Н Ы Й   О Т В Е Т:")) << tm.capture();
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("Столица России?")) << tm.capture();
  line("москва");
  ASSERT_TRUE(tm.wait_for("П Р А В И Л Ь Н Ы Й   О Т В Е Т:")) << tm.capture();
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("У Р О К   З А К О Н Ч Е Н")) << tm.capture();
  tm.keys({"Space"});
  to_menu();
  ASSERT_EQ(tutor_results_files(dir).size(), 1u);

  // The grade list shows the run.
  tm.keys({"Down", "Down", "Enter"});
  password();
  ASSERT_TRUE(tm.wait_for("N п/п Тема занятия")) << tm.capture();
  ASSERT_TRUE(tm.wait_for("Сидоров")) << tm.capture();
  std::string grade_row = tm.row(4);
  EXPECT_EQ(grade_row.rfind("  1     TEACH         Сидоров", 0), 0u) << grade_row;
  EXPECT_NE(grade_row.find("отлично"), std::string::npos) << grade_row;
  tm.keys({"Space"});
  to_menu();

  // The viewer shows the file, then deletes it.
  tm.keys({"Down", "Down", "Down", "Enter"});
  password();
  ASSERT_TRUE(tm.wait_for("Список файлов ответов")) << tm.capture();
  ASSERT_TRUE(tm.wait_for(tutor_results_files(dir)[0].substr(0, 8) + ".STU")) << tm.capture();
  ASSERT_TRUE(tm.wait_for("Сидоров     TEACH")) << tm.capture();
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("Фамилия: Сидоров")) << tm.capture();
  ASSERT_TRUE(tm.wait_for("Ваша ориентировочная оценка: отлично")) << tm.capture();
  tm.keys({"Space"});
  ASSERT_TRUE(tm.wait_for("Список файлов ответов")) << tm.capture();
  tm.keys({"DC"});
  password();
  ASSERT_TRUE(tm.wait_for("ФАЙЛОВ ОТВЕТОВ НЕ НАЙДЕНО")) << tm.capture();
  EXPECT_TRUE(tutor_results_files(dir).empty());
  tm.keys({"Space"});
  to_menu();
  tm.keys({"Up", "Enter"});
  ASSERT_TRUE(tm.wait_for("EXIT=0")) << tm.capture();
}

}  // namespace
