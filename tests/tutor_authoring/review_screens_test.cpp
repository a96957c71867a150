// The grade list and the answer viewer on the scripted screen.
#include <cstdio>

#include "tests/tutor_authoring/authoring_fixture.h"
#include "tests/tutor_authoring/results_sample.h"
#include "tutor/authoring/result_files.h"
#include "tutor/authoring/teacher_tools.h"
#include "tutor/files/password_file.h"

namespace {

class Review : public TutorFolder {
 protected:
  int grades(const Script& s) { return run(s, [] { grade_list(); }); }
  int viewer(const Script& s) { return run(s, [] { answer_viewer(); }); }
  void results(int n, bool finished = true) {
    for (int i = 1; i <= n; ++i) {
      char name[32], surname[32];
      snprintf(name, sizeof name, "OT1200%02d.stu", i);
      snprintf(surname, sizeof surname, "Student%02d", i);
      ASSERT_TRUE(dir.write_file(name, results_text(surname, "les1", finished)));
    }
  }
};

TEST_F(Review, NoResultsFileGivesTheNotFoundNotice) {
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
    EXPECT_TRUE(shows(12, 22, " **** ФАЙЛОВ ОТВЕТОВ НЕ НАЙДЕНО **** "));
    EXPECT_EQ(text_cell(0, 12, 22).bg, 4);
    EXPECT_EQ(grades(keys({" "})), RUN_RETURNED);
  }
  EXPECT_EQ(viewer(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(12, 22, " **** ФАЙЛОВ ОТВЕТОВ НЕ НАЙДЕНО **** "));
}

TEST_F(Review, GradeRowsWithAndWithoutSummary) {
  ASSERT_TRUE(dir.write_file("OT100000.stu", results_text("Иванов", "les1")));
  ASSERT_TRUE(dir.write_file("ot100001.STU", results_text("", "les2", false)));
  ASSERT_TRUE(dir.write_file("notes.txt", "Фамилия: x\r\n"));
  EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(1), std::string(55, ' ') + "Время    кол-во ответов");
  EXPECT_EQ(row(2), "N п/п Тема занятия    Фамилия                Оценка    ответа    прав. неправ.");
  EXPECT_EQ(row(4), "  1     les1          Иванов                 удовлет   5 минут     3      2");
  EXPECT_EQ(row(5), "  2     les2" + std::string(13, ' ') + "не указана");
  EXPECT_EQ(row(6), "");
  EXPECT_TRUE(shows(25, 18, " для продолжения работы нажмите любую клавишу "));
  EXPECT_EQ(grades(keys({" "})), RUN_RETURNED);
  EXPECT_EQ(dir.list().size(), 3u);  // nothing changed
}

TEST_F(Review, TwentyTwoFilesMakeTwoPages) {
  results(22);
  EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
  for (int n = 1; n <= 21; ++n) {
    char want[64];
    snprintf(want, sizeof want, "%3d     les1          Student%02d", n, n);
    EXPECT_EQ(row(3 + n).substr(0, strlen(want)), want) << n;
  }
  EXPECT_TRUE(shows(25, 18, " для продолжения работы нажмите любую клавишу "));
  EXPECT_EQ(grades(keys({" "})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(4).substr(0, 31), "  1     les1          Student22");
  for (int r = 5; r <= 24; ++r) EXPECT_EQ(row(r), "") << r;
}

TEST_F(Review, ViewerGridHighlightAndDescription) {
  results(5);
  EXPECT_EQ(viewer(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(2), std::string(29, ' ') + "Список файлов ответов");
  EXPECT_TRUE(shows(3, 8, "┌"));
  EXPECT_TRUE(shows(6, 73, "┘"));  // R = 2 rows: bottom at row R + 4
  EXPECT_TRUE(shows(4, 11, "OT120001.STU"));
  EXPECT_TRUE(shows(4, 56, "OT120004.STU"));
  EXPECT_TRUE(shows(5, 11, "OT120005.STU"));
  EXPECT_EQ(text_cell(0, 4, 11).bg, 7);  // the first entry is selected
  EXPECT_EQ(text_cell(0, 4, 26).bg, 0);
  EXPECT_TRUE(shows(1, 13, "ФАМИЛИЯ, ТЕМА ЗАНЯТИЯ:"));
  EXPECT_TRUE(shows(1, 35, " Student01     les1"));
  EXPECT_TRUE(shows(25, 6, "↑↓←→-перемещения курсора   ВВОД -выбор   УДЛ -удаление   КЛЮЧ -выход"));

  // Left from the first entry selects the last; Up from row 1 the last row.
  Script s;
  script_ext(&s, SC_LEFT);
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(text_cell(0, 5, 11).bg, 7);
  EXPECT_EQ(text_cell(0, 4, 11).bg, 0);
  EXPECT_TRUE(shows(1, 35, " Student05     les1"));
  Script up;
  script_ext(&up, SC_RIGHT);
  script_ext(&up, SC_RIGHT);
  script_ext(&up, SC_UP);  // column 3 of row 1 to row 2, which holds one entry
  EXPECT_EQ(viewer(up), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(text_cell(0, 5, 11).bg, 7);
  EXPECT_EQ(text_cell(0, 4, 41).bg, 0);
  EXPECT_EQ(viewer(keys({"\x1b"})), RUN_RETURNED);
}

TEST_F(Review, ViewerShowsAFileOnTheSecondPageWithPauses) {
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(dir.write_file("OT000001.stu", text));
  // Pauses after lines 23 and 46, and at the end.
  EXPECT_EQ(viewer(keys({"\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(text_shown_page(), 1);
  EXPECT_EQ(row(1, 1), "line 1");
  EXPECT_EQ(row(23, 1), "line 23");
  EXPECT_EQ(row(24, 1), "");
  EXPECT_TRUE(shows(25, 18, " для продолжения работы нажмите любую клавишу ", 1));
  EXPECT_TRUE(shows(4, 11, "OT000001.STU", 0));  // the list stays on the first page

  EXPECT_EQ(viewer(keys({"\r", " "})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(23, 1), "line 46");
  EXPECT_EQ(row(24, 1), "");
  EXPECT_EQ(viewer(keys({"\r", "  "})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(23, 1), "line 50");
  EXPECT_TRUE(shows(25, 18, " для продолжения работы нажмите любую клавишу ", 1));
  // The third key ends the showing: the list is back as it was.
  EXPECT_EQ(viewer(keys({"\r", "   "})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(text_shown_page(), 0);
  EXPECT_EQ(text_cell(0, 4, 11).bg, 7);
  // Esc at a pause ends the program.
  EXPECT_EQ(viewer(keys({"\r\x1b"})), 0);
}

// An empty answer is an empty line of the file: it keeps its row, so the
// answers below stay under their questions.
TEST_F(Review, ViewerKeepsEmptyAnswerLines) {
  std::string rule(58, '_');
  ASSERT_TRUE(dir.write_file("OT000001.stu", utf8_to_cp866("Фамилия: Иванов\r\nТема занятия: les1\r\n  \r\n"
                                                           "Вопрос N 1   время: 14:30:02\r\n\r\n" + rule +
                                                           "\r\nВопрос N 2   время: 14:30:09\r\nответ\r\n" +
                                                           rule + "\r\n")));
  EXPECT_EQ(viewer(keys({"\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(text_shown_page(), 1);
  EXPECT_EQ(row(3, 1), "");  // the two blanks of line 3
  EXPECT_EQ(row(4, 1), "Вопрос N 1   время: 14:30:02");
  EXPECT_EQ(row(5, 1), "");
  EXPECT_EQ(row(6, 1), rule);
  EXPECT_EQ(row(7, 1), "Вопрос N 2   время: 14:30:09");
  EXPECT_EQ(row(8, 1), "ответ");
  EXPECT_EQ(row(9, 1), rule);
}

TEST_F(Review, DeleteRemovesTheFileAndAsksForThePasswordAgain) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("pw")));
  results(2);
  Script s;
  script_ext(&s, SC_RIGHT);
  script_ext(&s, SC_DEL);
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_FALSE(dir.exists("OT120002.stu"));
  EXPECT_TRUE(dir.exists("OT120001.stu"));
  EXPECT_TRUE(shows(20, 25, " ВВЕДИТЕ ПАРОЛЬ: "));
  script_text(&s, "pw\rн");
  results(2);  // each run starts from the same two files
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_FALSE(dir.exists("OT120002.stu"));
  EXPECT_TRUE(shows(4, 11, "OT120001.STU"));
  EXPECT_FALSE(shows(4, 26, "OT120002.STU"));
  // Deleting the only file, then the password: the not-found notice.
  Script last;
  script_ext(&last, SC_DEL);
  script_text(&last, "pw\rн");
  EXPECT_EQ(viewer(last), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(12, 22, " **** ФАЙЛОВ ОТВЕТОВ НЕ НАЙДЕНО **** "));
  EXPECT_FALSE(dir.exists("OT120001.stu"));
}

// A run under way holds the lock of its results file (here this test
// process holds it, as the student's tutor would): the grade list marks the
// row "идет" in the grade column, and the viewer refuses Del with a notice
// on row 24 that the next key takes away; once the run is over the file is
// deleted as any other.
TEST_F(Review, ARunUnderWayIsMarkedAndNotDeleted) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("pw")));
  ASSERT_TRUE(dir.write_file("OT100000.stu", results_text("Иванов", "les1")));
  ASSERT_TRUE(dir.write_file("OT100001.stu", results_text("Петров", "les2", false)));
  DosFile running;
  ASSERT_EQ(dos_create(&running, dir.file("OT100001.stu"), DOS_APPEND), 0);
  ASSERT_EQ(dos_lock(&running), 0);

  EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(4), "  1     les1          Иванов                 удовлет   5 минут     3      2");
  EXPECT_EQ(row(5), "  2     les2          Петров                 идет");

  Script s;
  script_ext(&s, SC_RIGHT);
  script_ext(&s, SC_DEL);
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(dir.exists("OT100001.stu"));
  EXPECT_EQ(row(24), std::string(18, ' ') + " ФАЙЛ OT100001.STU ЗАНЯТ: ЗАНЯТИЕ ЕЩЕ ИДЕТ");
  EXPECT_EQ(text_cell(0, 24, 19).bg, 4);
  script_ext(&s, SC_LEFT);  // the next key clears the notice and still moves
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(24), "");
  EXPECT_TRUE(shows(1, 35, " Иванов"));

  ASSERT_EQ(dos_close(&running), 0);  // the run is over
  EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(5), "  2     les2          Петров");
  Script del;
  script_ext(&del, SC_RIGHT);
  script_ext(&del, SC_DEL);
  EXPECT_EQ(viewer(del), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_FALSE(dir.exists("OT100001.stu"));
  EXPECT_TRUE(dir.exists("OT100000.stu"));
}

TEST_F(Review, WrongPasswordAfterDeleteReturnsToTheMenu) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("pw")));
  results(2);
  Script s;
  script_ext(&s, SC_DEL);
  script_text(&s, "no\r ");
  EXPECT_EQ(viewer(s), RUN_RETURNED);
  EXPECT_EQ(dir.list().size(), 2u);  // PAROL.AOS and one results file
}

TEST_F(Review, MoreThanEightyFilesArePagedInTheGrid) {
  results(85);
  Script s;
  script_ext(&s, SC_END);
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(4, 11, "OT120081.STU"));
  EXPECT_TRUE(shows(5, 11, "OT120085.STU"));
  EXPECT_EQ(text_cell(0, 5, 11).bg, 7);
  EXPECT_TRUE(shows(1, 35, " Student85     les1"));
  EXPECT_TRUE(shows(6, 8, "└"));
  script_ext(&s, SC_RIGHT);  // past the last: back to the first page
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(4, 11, "OT120001.STU"));
  EXPECT_TRUE(shows(23, 56, "OT120080.STU"));
  EXPECT_TRUE(shows(24, 73, "┘"));
}

}  // namespace

namespace {

TEST_F(Review, ListingShowsCellsOfEighteenAndBlanksTheFreeSpaceLine) {
  results(5);
  int status = run(keys({}), [] {
    std::vector<ResultName> names;
    ResultStatus st = list_result_files(&names);
    text_exit(st == RESULT_OK && names.size() == 5 && names[4].name == "OT120005" ? 50 : 51);
  });
  EXPECT_EQ(status, 50);
  EXPECT_EQ(row(1), std::string(25, ' ') + "Список просматриваемых файлов");
  EXPECT_EQ(row(2), "OT120001.stu      OT120002.stu      OT120003.stu      OT120004.stu");
  EXPECT_EQ(row(3), "OT120005.stu");
  EXPECT_EQ(row(4), "");  // "Bytes free" was there
}

// The longer names of a folder that holds every second's name are shown
// whole in the listing, in the viewer's grid and on its row 1.
TEST_F(Review, LongerResultsNamesAreShownWhole) {
  ASSERT_TRUE(dir.write_file("OT120000.stu", results_text("First", "les1")));
  ASSERT_TRUE(dir.write_file("OT120000A.stu", results_text("Second", "les1")));
  ASSERT_TRUE(dir.write_file("OT120000ZZ.stu", results_text("Third", "les2")));
  int status = run(keys({}), [] {
    std::vector<ResultName> names;
    ResultStatus st = list_result_files(&names);
    text_exit(st == RESULT_OK && names.size() == 3 && names[2].name == "OT120000ZZ" ? 50 : 51);
  });
  EXPECT_EQ(status, 50);
  EXPECT_EQ(row(2), "OT120000.stu      OT120000A.stu     OT120000ZZ.stu");
  Script s;
  script_ext(&s, SC_END);
  EXPECT_EQ(viewer(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(4, 26, "OT120000A.STU"));
  EXPECT_TRUE(shows(4, 41, "OT120000ZZ.STU"));
  EXPECT_TRUE(shows(1, 35, " Third     les2"));
  EXPECT_EQ(grades(keys({})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(row(6).substr(0, 27), "  3     les2          Third");
}

}  // namespace
