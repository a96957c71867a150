// `tutor-course grades --xlsx FILE` as a teacher runs it: where the file
// lands, what goes to standard output, and the messages of its errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"

namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

Outcome run(const std::vector<std::string>& args, const std::string& dir) {
  TempDir out_dir;
  std::string out = out_dir.file("out.txt");
  std::vector<std::string> argv{TUTOR_COURSE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn_program(argv, {"LC_ALL=C.UTF-8"}, out, dir);
  int status = wait_exit(pid, 30);
  if (status == -1) kill_child(pid);
  return Outcome{status, file_bytes(out)};
}

const std::string FINISHED = utf8_to_cp866(
    "Фамилия: Иванов\r\nТема занятия: POLE\r\n  \r\n"
    "  \r\nВаша ориентировочная оценка: отлично\r\nправильных ответов:  4 \r\n"
    "из них по самооценке:  0 \r\nневерных ответов:  0 \r\nзатраченное время:  3 минуты\r\n");

TEST(GradesXlsx, WritesTheFileWhereTheCommandStarted) {
  TempDir course, here;
  ASSERT_TRUE(course.write_file("OT101010.stu", FINISHED));
  // A relative name is taken from the folder the command starts in, not
  // from the course folder it reads.
  Outcome r = run({"grades", course.path, "--xlsx", "grades.xlsx"}, here.path);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");  // the workbook alone, no table
  EXPECT_EQ(here.list(), std::vector<std::string>{"grades.xlsx"});
  EXPECT_EQ(course.list(), std::vector<std::string>{"OT101010.stu"});
  EXPECT_EQ(file_bytes(here.file("grades.xlsx")).rfind("PK\x03\x04", 0), 0u);

  // With --csv as well, the CSV goes to standard output as before.
  Outcome both = run({"grades", "--xlsx=again.xlsx", "--csv"}, course.path);
  EXPECT_EQ(both.status, 0) << both.output;
  EXPECT_EQ(both.output.rfind("Тема занятия,Фамилия,", 0), 0u) << both.output;
  EXPECT_NE(both.output.find("POLE,Иванов,отлично,3,4,0,0,OT101010.stu,"), std::string::npos) << both.output;
  EXPECT_TRUE(course.exists("again.xlsx"));
}

TEST(GradesXlsx, ErrorsNameTheFileAndTheCause) {
  TempDir course;
  ASSERT_TRUE(course.write_file("OT101010.stu", FINISHED));
  Outcome missing = run({"grades", "--xlsx", "nowhere/grades.xlsx"}, course.path);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "tutor-course: nowhere/grades.xlsx: No such file or directory; nothing was changed\n");

  ASSERT_EQ(mkdir(course.file("sub").c_str(), 0755), 0);
  Outcome folder = run({"grades", "--xlsx", "sub"}, course.path);
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.output, "tutor-course: sub: Is a directory; nothing was changed\n");
  ASSERT_EQ(rmdir(course.file("sub").c_str()), 0);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"grades", "--xlsx"}, {"grades", "--xlsx="}, {"answers", "POLE", "--xlsx", "x"}}) {
    Outcome u = run(args, course.path);
    EXPECT_EQ(u.status, 2) << args.back();
    EXPECT_NE(u.output.find("Try 'tutor-course --help'"), std::string::npos) << u.output;
  }
  EXPECT_EQ(course.list(), std::vector<std::string>{"OT101010.stu"});
}

}  // namespace
