// The built tutor in a real terminal: tmux at 80x25 with a UTF-8 locale, in
// a temporary copy of the bundled course folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/base/cp866.h"
#include "tests/support/tutor_e2e.h"

struct TutorE2E : ::testing::Test {
  TempDir dir;
  TmuxSession tm;
  std::vector<std::string> course_files;
  void SetUp() override {
    ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
    course_files = dir.list();
    ASSERT_TRUE(tutor_e2e_start(&tm, dir, TUTOR_BINARY));
  }
};

TEST_F(TutorE2E, TitleMenuSignInTopicsEscAndEnd) {
  EXPECT_EQ(tm.row(2), "                   │ АВТОМАТИЗИРОВАННАЯ ОБУЧАЮЩАЯ СИСТЕМА │");
  EXPECT_EQ(tm.row(4), "                   │           * С И Р М А Н *            │");
  EXPECT_EQ(tm.row(6), "                   │             Версия 1.00              │");

  tm.keys({"x"});
  ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы"));
  EXPECT_EQ(tm.row(12), "                           │ Обучение              │");
  EXPECT_EQ(tm.row(16), "                           │ Завершение работы     │");
  EXPECT_EQ(tm.row(25), "           ↑↓-перемещения курсора по меню   ВВОД-выбор пункта меню");

  // The highlight follows Down: black on light grey (SGR 30 and 47).
  tm.keys({"Down"});
  bool moved = false;
  for (int i = 0; i < 100 && !moved; ++i) {
    std::string screen = tm.capture(true);
    size_t at = screen.find("Создание нового курса");
    moved = at != std::string::npos && screen.rfind("47m", at) != std::string::npos &&
            screen.rfind("47m", at) > screen.find("Обучение");
    if (!moved) usleep(20000);
  }
  EXPECT_TRUE(moved) << tm.capture(true);

  tm.keys({"Up", "Enter"});
  ASSERT_TRUE(tm.wait_for("введите вашу фамилию:"));
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("Вы не указали вашу фамилию"));
  tm.text("Иванов");
  ASSERT_TRUE(tm.wait_for("Иванов"));
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("Выбирайте тему занятия"));
  EXPECT_EQ(tm.row(3), "                     Коммутационные поля и ввод информации");
  EXPECT_EQ(tm.row(5), "POLE     Двухзвенные коммутационные поля и поиск пути");
  EXPECT_EQ(tm.row(6), "SKAN     Сканирование абонентских линий и процесс ввода");
  EXPECT_EQ(tm.row(25), "      ↑↓-перемещения курсора   ВВОД-выбор темы   ↓ -дальше  КЛЮЧ-выход");
  EXPECT_EQ(tutor_results_files(dir).size(), 1u);  // created at sign-in

  tm.keys({"PageDown"});
  ASSERT_TRUE(tm.wait_for("PRIEM    Приёмники номера и сигнализация"));
  EXPECT_EQ(tm.row(3), "                                 Сигнализация");

  tm.keys({"Escape"});
  ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы"));
  EXPECT_TRUE(tutor_results_files(dir).empty());  // left at the topic choice: no file

  tm.keys({"Up", "Enter"});
  ASSERT_TRUE(tm.wait_for("EXIT=0")) << tm.capture();
  EXPECT_EQ(dir.list(), course_files);  // nothing added, nothing lost
}

TEST_F(TutorE2E, EscAtTheTitleEndsAtOnce) {
  tm.keys({"Escape"});
  ASSERT_TRUE(tm.wait_for("EXIT=0", 2000)) << tm.capture();
  EXPECT_TRUE(tutor_results_files(dir).empty());
}

// A terminal closed at the topic choice (SIGHUP, as when an SSH link or a
// browser tab goes) ends tutor with the sign-in on the disk: the results
// file says whose run it was, not an empty file.
TEST_F(TutorE2E, HangUpAtTheTopicChoiceKeepsTheSurname) {
  tm.keys({"x"});
  ASSERT_TRUE(tm.wait_for("Выберите нужный режим работы"));
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("введите вашу фамилию:"));
  tm.text("Петров");
  tm.keys({"Enter"});
  ASSERT_TRUE(tm.wait_for("Выбирайте тему занятия"));

  std::string shell = tm.display("#{pane_pid}");
  ASSERT_EQ(run_command({"pkill", "-HUP", "-P", shell}), 0);  // the shell's child is tutor
  ASSERT_TRUE(tm.wait_for("EXIT=129")) << tm.capture();         // 128 + SIGHUP

  std::vector<std::string> files = tutor_results_files(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(file_bytes(dir.path + "/" + files[0]).find(std::string(cp866("Фамилия: Петров")) + "\r\n"), std::string::npos);
}
