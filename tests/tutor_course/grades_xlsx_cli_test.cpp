// `tutor-course grades --xlsx FILE` as a teacher runs it: where the file
// lands, what goes to standard output, and the messages of its errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tests/tutor_course/course_cli.h"

namespace {

const std::string FINISHED = utf8_to_cp866(
    "Фамилия: Иванов\r\nТема занятия: POLE\r\n  \r\n"
    "  \r\nВаша ориентировочная оценка: отлично\r\nправильных ответов:  4 \r\n"
    "из них по самооценке:  0 \r\nневерных ответов:  0 \r\nзатраченное время:  3 минуты\r\n");

TEST(GradesXlsx, WritesTheFileWhereTheCommandStarted) {
  TempDir course, here;
  ASSERT_TRUE(course.write_file("OT101010.stu", FINISHED));
  // A relative name is taken from the folder the command starts in, not
  // from the course folder it reads.
  RunOutcome r = course_run({"grades", course.path, "--xlsx", "grades.xlsx"}, here.path);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");  // the workbook alone, no table
  EXPECT_EQ(here.list(), std::vector<std::string>{"grades.xlsx"});
  EXPECT_EQ(course.list(), std::vector<std::string>{"OT101010.stu"});
  EXPECT_EQ(file_bytes(here.file("grades.xlsx")).rfind("PK\x03\x04", 0), 0u);

  // With --csv as well, the CSV goes to standard output as before.
  RunOutcome both = course_run({"grades", "--xlsx=again.xlsx", "--csv"}, course.path);
  EXPECT_EQ(both.status, 0) << both.output;
  EXPECT_EQ(both.output.rfind("Lesson topic,Surname,", 0), 0u) << both.output;
  EXPECT_NE(both.output.find("POLE,Иванов,отлично,3,4,0,0,OT101010.stu,"), std::string::npos) << both.output;
  EXPECT_TRUE(course.exists("again.xlsx"));
}

TEST(GradesXlsx, ErrorsNameTheFileAndTheCause) {
  TempDir course;
  ASSERT_TRUE(course.write_file("OT101010.stu", FINISHED));
  RunOutcome missing = course_run({"grades", "--xlsx", "nowhere/grades.xlsx"}, course.path);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "tutor-course: nowhere/grades.xlsx: No such file or directory; nothing was changed\n");

  ASSERT_EQ(mkdir(course.file("sub").c_str(), 0755), 0);
  RunOutcome folder = course_run({"grades", "--xlsx", "sub"}, course.path);
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.output, "tutor-course: sub: Is a directory; nothing was changed\n");
  ASSERT_EQ(rmdir(course.file("sub").c_str()), 0);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"grades", "--xlsx"}, {"grades", "--xlsx="}, {"answers", "POLE", "--xlsx", "x"}}) {
    RunOutcome u = course_run(args, course.path);
    EXPECT_EQ(u.status, 2) << args.back();
    EXPECT_NE(u.output.find("Try 'tutor-course --help'"), std::string::npos) << u.output;
  }
  EXPECT_EQ(course.list(), std::vector<std::string>{"OT101010.stu"});
}

}  // namespace
