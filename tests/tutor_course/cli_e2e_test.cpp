// The built tutor-course as a teacher runs it: exit status, where the
// words go, and that import writes atomically or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tests/tutor_course/course_cli.h"

namespace {

TEST(CourseCli, HelpAndVersion) {
  RunOutcome h = course_run({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.output.find("Usage: tutor-course"), std::string::npos);
  EXPECT_NE(h.output.find("tutor --new-course"), std::string::npos);
  RunOutcome v = course_run({"--version"});
  EXPECT_EQ(v.status, 0);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. What follows the prefix, such as a version number, is left free.
  EXPECT_EQ(v.output.rfind("tutor-course (switching-course) ", 0), 0u) << v.output;
}

// Status 2 is kept for a command line that cannot be carried out; findings in a file give 1, as
// the tests below show. A script can tell the two apart.
TEST(CourseCli, UsageErrorsExitTwo) {
  EXPECT_EQ(course_run({}).status, 2);
  EXPECT_EQ(course_run({"frobnicate"}).status, 2);
  EXPECT_EQ(course_run({"grades", "--bogus"}).status, 2);
  EXPECT_EQ(course_run({"import"}).status, 2);
  // The refusal of new also has to name the command that does the job.
  RunOutcome n = course_run({"new", "x"});
  EXPECT_EQ(n.status, 2);
  EXPECT_NE(n.output.find("tutor --new-course"), std::string::npos);
}

TEST(CourseCli, BundledCourseChecksClean) {
  RunOutcome r = course_run({"check", source_path("course")});
  EXPECT_EQ(r.status, 0) << r.output;
  // The path comes back just as it was given. The number of lessons is pinned at 3, so adding a
  // lesson to the course means changing this line; the number of questions is left open.
  EXPECT_EQ(r.output.rfind(source_path("course") + ": 3 lessons, ", 0), 0u) << r.output;
  EXPECT_NE(r.output.find(" questions, 0 results files, no errors\n"), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// All well, check and import say in one line what they checked or wrote,
// on standard error (standard output stays empty for scripts), in the
// teacher's language.
TEST(CourseCli, CheckAndImportSayWhatWasCheckedOrWritten) {
  TempDir d;
  std::string lesson;
  // Questions 1 to 7 each branch to the next one and the last reads "[8] 0V". Check accepts the 0
  // although no question has that number. Eight also tests the Russian plural: 8 takes "вопросов",
  // where 2 would take "вопроса".
  for (int q = 1; q <= 8; ++q)
    lesson += "[" + std::to_string(q) + "] " + std::to_string(q < 8 ? q + 1 : 0) + "V\nВопрос $\nОтвет #\n\"а\"\n";
  ASSERT_TRUE(d.write_file("IKM.txt", lesson));
  // Going through the shell lets a command redirect one stream or chain two runs. LANGUAGE picks
  // the language of the messages while the locale stays the same.
  auto run = [&](const char* language, const std::string& command) {
    return run_to_end({"/bin/sh", "-c", command}, {"LC_ALL=C.UTF-8", std::string("LANGUAGE=") + language}, d.path, 30);
  };
  const std::string tool = TUTOR_COURSE_BINARY;
  RunOutcome ru = run("ru", tool + " check IKM.txt");
  EXPECT_EQ(ru.status, 0);
  EXPECT_EQ(ru.output, "IKM.txt: 8 вопросов, ошибок нет\n");
  RunOutcome en = run("en", tool + " check IKM.txt");
  EXPECT_EQ(en.output, "IKM.txt: 8 questions, no errors\n");
  RunOutcome written = run("ru", tool + " import IKM.txt");
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.output, "записан IKM.alb\n");
  // With standard error discarded, whatever is left in the output came from standard output.
  // IKM.alb already exists by now, so this import writes over it.
  RunOutcome out_only = run("ru", tool + " import IKM.txt 2>/dev/null; " + tool + " check IKM.alb . 2>/dev/null");
  EXPECT_EQ(out_only.output, "");
  RunOutcome both = run("en", tool + " check IKM.alb KURS.INI");
  EXPECT_EQ(both.status, 1);  // no KURS.INI: that operand is not clean, the lesson is
  EXPECT_NE(both.output.find("IKM.alb: 8 questions, no errors\n"), std::string::npos) << both.output;
  EXPECT_EQ(both.output.find("KURS.INI: no errors"), std::string::npos) << both.output;
  // KURS.INI must not be written earlier: the run above depends on its absence.
  ASSERT_TRUE(d.write_file("KURS.INI", "keys-case = any\r\n"));
  EXPECT_EQ(run("en", tool + " check KURS.INI").output, "KURS.INI: no errors\n");
}

TEST(CourseCli, CheckPrintsGnuStyleFindingsAndExitsOne) {
  TempDir d;
  ASSERT_TRUE(d.write_file("BAD.alb", "[1] 4V\r\nQ $\r\nA #\r\n\"a\" V\r\n"));
  RunOutcome r = course_run({"check", "bad"}, d.path);  // the name without regard to case or extension
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("BAD.alb:1: error: V 4: there is no question 4"), std::string::npos) << r.output;
  // The two blanks before the question number are part of the expected message; with a single one
  // the search fails.
  EXPECT_NE(r.output.find("BAD.alb:4: error: the runner shows \"ошибка нечетности в файле ключей в  1\""), std::string::npos) << r.output;
}

// answers judges as tutor does: with the course's KURS.INI, capitals match.
TEST(CourseCli, AnswersJudgeAsTheCourseSettingsSay) {
  TempDir d;
  ASSERT_TRUE(d.write_file("POLE.alb", utf8_to_cp866("[1]\r\nQ $\r\nA #\r\n\"кгц\"\r\n")));
  ASSERT_TRUE(d.write_file("OT100000.stu", utf8_to_cp866("Фамилия: A\r\nТема занятия: POLE\r\n  \r\n"
                                                         "Вопрос N 1   время: 10:00:00\r\n8 КГЦ\r\n" +
                                                         std::string(58, '_') + "\r\n")));
  // The same lesson and the same answer are judged twice, and only KURS.INI changes in between, so
  // it alone turns wrong into right. A wrong answer is a result, not a failure, hence status 0
  // both times.
  RunOutcome exact = course_run({"answers", "POLE"}, d.path);
  EXPECT_EQ(exact.status, 0) << exact.output;
  EXPECT_NE(exact.output.find("wrong     \"8 КГЦ\""), std::string::npos) << exact.output;
  ASSERT_TRUE(d.write_file("KURS.INI", "keys-case = any\r\n"));
  RunOutcome any = course_run({"answers", "POLE"}, d.path);
  EXPECT_EQ(any.status, 0) << any.output;
  // The key is only "кгц", so the 8 before it does not spoil the answer.
  EXPECT_NE(any.output.find("right     \"8 КГЦ\""), std::string::npos) << any.output;
}

TEST(CourseCli, ImportWritesOnlyASoundLesson) {
  TempDir d;
  ASSERT_TRUE(d.write_file("new.txt", "[1]\nВопрос $\nОтвет #\n\"ключ\"\n"));
  ASSERT_TRUE(d.write_file("bad.txt", "[1] 2V\nВопрос $\nОтвет #\n\"ключ\"\n"));
  ASSERT_TRUE(d.write_file("snow.txt", "[1]\nСнег ☃ $\nОтвет #\n\"ключ\"\n"));
  RunOutcome ok = course_run({"import", "new.txt", "-o", "NEW.alb"}, d.path);
  EXPECT_EQ(ok.status, 0) << ok.output;
  // The source had LF line ends and UTF-8 text; the lesson must have CR LF and CP866 bytes.
  EXPECT_EQ(file_bytes(d.file("NEW.alb")), utf8_to_cp866("[1]\r\nВопрос $\r\nОтвет #\r\n\"ключ\"\r\n"));

  RunOutcome bad = course_run({"import", "bad.txt"}, d.path);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("bad.txt:1: error: V 2"), std::string::npos) << bad.output;
  EXPECT_FALSE(d.exists("bad.alb"));

  RunOutcome snow = course_run({"import", "snow.txt"}, d.path);
  EXPECT_EQ(snow.status, 1);
  // Columns count characters, not bytes: "Снег " fills columns 1 to 5, so the snowman is at 6.
  // Counted in bytes it would be at 10.
  EXPECT_NE(snow.output.find("snow.txt:2:6: error: U+2603"), std::string::npos) << snow.output;
  EXPECT_FALSE(d.exists("snow.alb"));

  // A Cyrillic letter for a branch letter: the lesson would end there.
  ASSERT_TRUE(d.write_file("ikm.txt", "[4] 5В\nВопрос $\nОтвет #\n\"ключ\"\n[5]\nВопрос $\nОтвет #\n\"ключ\"\n"));
  // Question 5 exists here, so the Cyrillic letter is the only fault. Column 6 is that letter
  // itself, although the message quotes the whole "5В".
  RunOutcome ikm = course_run({"import", "ikm.txt"}, d.path);
  EXPECT_EQ(ikm.status, 1);
  EXPECT_NE(ikm.output.find("ikm.txt:1:6: error: \"5В\" is not a branch parameter"), std::string::npos) << ikm.output;
  EXPECT_FALSE(d.exists("ikm.alb"));
  // Comparing the full listing also catches a temporary or half-written file under any other name.
  // Capitals sort before small letters, so NEW.alb comes first.
  EXPECT_EQ(d.list(), (std::vector<std::string>{"NEW.alb", "bad.txt", "ikm.txt", "new.txt", "snow.txt"}));
}

TEST(CourseCli, ExportThenImportOfTheCatalogue) {
  TempDir d;
  ASSERT_TRUE(d.copy_files_from(source_path("course").c_str()));
  // The copied file is Katalog.alb, so this also tests that the name is found without regard to
  // case.
  RunOutcome e = course_run({"export", "katalog.alb"}, d.path);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.output.find('\r'), std::string::npos);
  EXPECT_NE(e.output.find("POLE "), std::string::npos);
  ASSERT_TRUE(d.write_file("kat.txt", e.output));
  // The bytes must be read before the import, which writes over this same file.
  std::string before = file_bytes(d.file("Katalog.alb"));
  RunOutcome i = course_run({"import", "kat.txt", "-o", "Katalog.alb"}, d.path);
  EXPECT_EQ(i.status, 0) << i.output;
  EXPECT_EQ(file_bytes(d.file("Katalog.alb")), before);
}

TEST(CourseCli, GradesCsvOfAnEmptyFolder) {
  TempDir d;
  RunOutcome r = course_run({"grades", d.path, "--csv"});
  EXPECT_EQ(r.status, 0);
  // Without any results the heading row still comes out, ended by CR LF.
  EXPECT_EQ(r.output, "Lesson topic,Surname,Grade,Minutes,Right answers,Wrong answers,Self-assessed,File,Date,Time\r\n");
}

// A teacher checks the UTF-8 source before importing it: check finds what
// import finds, at the lines of the source; once mended, both are clean.
TEST(CourseCli, CheckOfTheSourceFindsWhatImportFinds) {
  TempDir d;
  const std::string lesson = "[1] 2V\nВопрос один $\nОтвет #\n\"один\" В \"раз\"\n[2]\nВопрос два $\nОтвет #\n\"два\"\n";
  ASSERT_TRUE(d.write_file("VREM.txt", lesson));
  RunOutcome check = course_run({"check", "VREM.txt"}, d.path);
  EXPECT_EQ(check.status, 1);
  // The whole output is compared, so a second finding or a summary line would fail the test.
  EXPECT_EQ(check.output,
            "VREM.txt:4:8: error: the runner shows \"недопустимый символ в файле ключей в  1\": no answer to this "
            "question can be judged: \"В\" (U+0412): if the OR sign was meant, write the Latin \"V\"\n");
  RunOutcome import = course_run({"import", "VREM.txt"}, d.path);
  EXPECT_EQ(import.status, 1);
  // Import repeats the findings of check word for word and adds one line of its own.
  EXPECT_EQ(import.output, check.output + "tutor-course: VREM.alb not written: 1 error\n");
  EXPECT_FALSE(d.exists("VREM.alb"));

  std::string mended = lesson;
  // The blank and quote in the search text matter: "Вопрос" begins with the same letter, and a
  // search for the letter alone would change that word instead.
  mended.replace(mended.find("В \"раз"), 2, "V");  // В is two bytes in UTF-8
  ASSERT_TRUE(d.write_file("VREM.txt", mended));
  RunOutcome clean = course_run({"check", "VREM.txt"}, d.path);
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_EQ(clean.output, "VREM.txt: 2 questions, no errors\n");
  EXPECT_EQ(course_run({"import", "VREM.txt"}, d.path).status, 0);
  EXPECT_TRUE(d.exists("VREM.alb"));
  EXPECT_EQ(course_run({"check", "VREM"}, d.path).status, 0);  // the imported lesson, found by its name
}

}  // namespace
