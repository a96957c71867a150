// The built tutor-course as a teacher runs it: exit status, where the
// words go, and that import writes atomically or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"

namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

Outcome run(const std::vector<std::string>& args, const std::string& dir = "") {
  TempDir out_dir;
  std::string out = out_dir.file("out.txt");
  std::vector<std::string> argv{TUTOR_COURSE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn_program(argv, {"LC_ALL=C.UTF-8"}, out, dir);
  int status = wait_exit(pid, 30);
  if (status == -1) kill_child(pid);
  return Outcome{status, file_bytes(out)};
}

TEST(CourseCli, HelpAndVersion) {
  Outcome h = run({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.output.find("Usage: tutor-course"), std::string::npos);
  EXPECT_NE(h.output.find("tutor --new-course"), std::string::npos);
  Outcome v = run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.output.rfind("tutor-course (switching-course) ", 0), 0u) << v.output;
}

TEST(CourseCli, UsageErrorsExitTwo) {
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"frobnicate"}).status, 2);
  EXPECT_EQ(run({"grades", "--bogus"}).status, 2);
  EXPECT_EQ(run({"import"}).status, 2);
  Outcome n = run({"new", "x"});
  EXPECT_EQ(n.status, 2);
  EXPECT_NE(n.output.find("tutor --new-course"), std::string::npos);
}

TEST(CourseCli, BundledCourseChecksClean) {
  Outcome r = run({"check", source_path("course")});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

TEST(CourseCli, CheckPrintsGnuStyleFindingsAndExitsOne) {
  TempDir d;
  ASSERT_TRUE(d.write_file("BAD.alb", "[1] 4V\r\nQ $\r\nA #\r\n\"a\" V\r\n"));
  Outcome r = run({"check", "bad"}, d.path);  // the name without regard to case or extension
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("BAD.alb:1: error: V 4: there is no question 4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("BAD.alb:4: error: ошибка нечетности в файле ключей в  1"), std::string::npos) << r.output;
}

TEST(CourseCli, ImportWritesOnlyASoundLesson) {
  TempDir d;
  ASSERT_TRUE(d.write_file("new.txt", "[1]\nВопрос $\nОтвет #\n\"ключ\"\n"));
  ASSERT_TRUE(d.write_file("bad.txt", "[1] 2V\nВопрос $\nОтвет #\n\"ключ\"\n"));
  ASSERT_TRUE(d.write_file("snow.txt", "[1]\nСнег ☃ $\nОтвет #\n\"ключ\"\n"));
  Outcome ok = run({"import", "new.txt", "-o", "NEW.alb"}, d.path);
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_EQ(file_bytes(d.file("NEW.alb")), utf8_to_cp866("[1]\r\nВопрос $\r\nОтвет #\r\n\"ключ\"\r\n"));

  Outcome bad = run({"import", "bad.txt"}, d.path);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("bad.txt:1: error: V 2"), std::string::npos) << bad.output;
  EXPECT_FALSE(d.exists("bad.alb"));

  Outcome snow = run({"import", "snow.txt"}, d.path);
  EXPECT_EQ(snow.status, 1);
  EXPECT_NE(snow.output.find("snow.txt:2:6: error: U+2603"), std::string::npos) << snow.output;
  EXPECT_FALSE(d.exists("snow.alb"));
  EXPECT_EQ(d.list(), (std::vector<std::string>{"NEW.alb", "bad.txt", "new.txt", "snow.txt"}));
}

TEST(CourseCli, ExportThenImportOfTheCatalogue) {
  TempDir d;
  ASSERT_TRUE(d.copy_files_from(source_path("course").c_str()));
  Outcome e = run({"export", "katalog.alb"}, d.path);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.output.find('\r'), std::string::npos);
  EXPECT_NE(e.output.find("POLE "), std::string::npos);
  ASSERT_TRUE(d.write_file("kat.txt", e.output));
  std::string before = file_bytes(d.file("Katalog.alb"));
  Outcome i = run({"import", "kat.txt", "-o", "Katalog.alb"}, d.path);
  EXPECT_EQ(i.status, 0) << i.output;
  EXPECT_EQ(file_bytes(d.file("Katalog.alb")), before);
}

TEST(CourseCli, GradesCsvOfAnEmptyFolder) {
  TempDir d;
  Outcome r = run({"grades", d.path, "--csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "Тема занятия,Фамилия,Оценка,Минут,Правильных,Неверных,По самооценке,Файл,Дата,Время\r\n");
}

// A teacher checks the UTF-8 source before importing it: check finds what
// import finds, at the lines of the source; once mended, both are clean.
TEST(CourseCli, CheckOfTheSourceFindsWhatImportFinds) {
  TempDir d;
  const std::string lesson = "[1] 2V\nВопрос один $\nОтвет #\n\"один\" В \"раз\"\n[2]\nВопрос два $\nОтвет #\n\"два\"\n";
  ASSERT_TRUE(d.write_file("VREM.txt", lesson));
  Outcome check = run({"check", "VREM.txt"}, d.path);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.output,
            "VREM.txt:4:8: error: недопустимый символ в файле ключей в  1 (the key checker's message: no answer to "
            "this question can be judged): \"В\" (U+0412): if the OR sign was meant, write the Latin \"V\"\n");
  Outcome import = run({"import", "VREM.txt"}, d.path);
  EXPECT_EQ(import.status, 1);
  EXPECT_EQ(import.output, check.output + "tutor-course: VREM.alb not written: 1 error\n");
  EXPECT_FALSE(d.exists("VREM.alb"));

  std::string mended = lesson;
  mended.replace(mended.find("В \"раз"), 2, "V");  // В is two bytes in UTF-8
  ASSERT_TRUE(d.write_file("VREM.txt", mended));
  Outcome clean = run({"check", "VREM.txt"}, d.path);
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_EQ(clean.output, "");
  EXPECT_EQ(run({"import", "VREM.txt"}, d.path).status, 0);
  EXPECT_TRUE(d.exists("VREM.alb"));
  EXPECT_EQ(run({"check", "VREM"}, d.path).status, 0);  // the imported lesson, found by its name
}

}  // namespace
