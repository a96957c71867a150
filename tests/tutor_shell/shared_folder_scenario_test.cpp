// One course folder for many accounts: a teacher and a student, two user
// ids in one course group, run tutor's main sequence in a setgid folder
// that the teacher owns. The student's run leaves a results file that the
// group may read; the student's tutor cannot read the password file and so
// refuses the teacher items; the teacher's tutor lists the student's file
// in the grade list and deletes it in the answer viewer. No account is made
// on the machine: the children take the ids with setresgid and setresuid,
// which takes root.
#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/tutor_shell/screen_check.h"
#include "tutor/files/password_file.h"
#include "tutor/shell/title_menu.h"

namespace {

// Ids that no account of the machine is expected to hold.
constexpr uid_t TEACHER = 61001, STUDENT = 61002;
constexpr gid_t COURSE_GROUP = 61000, STUDENT_OWN_GROUP = 61002;

struct Account {
  uid_t uid;
  gid_t gid;  // primary group; the course group is a supplementary one
};
constexpr Account TEACHER_ACCOUNT{TEACHER, COURSE_GROUP};
constexpr Account STUDENT_ACCOUNT{STUDENT, STUDENT_OWN_GROUP};

class SharedFolder : public ::testing::Test {
 protected:
  TempDir top, out;
  std::string course = top.path + "/course";

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run tutor as two user ids";
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(out.path.c_str(), 0777), 0);  // the children's screen dumps
    ASSERT_EQ(mkdir(course.c_str(), 0700), 0);
    // The teacher's folder of the course group: setgid, so every new file
    // is the group's, and sticky, so a student deletes no other's file.
    ASSERT_EQ(chown(course.c_str(), TEACHER, COURSE_GROUP), 0);
    ASSERT_EQ(chmod(course.c_str(), 03770), 0);
    put("Katalog.alb", dos_text({"[1]", "Course", "T1 the only topic"}), 0640);
    put("T1.alb", utf8_to_cp866("[1]\r\nКоммутация?$\r\nДа.#\r\n\"да\"\r\n"), 0640);
    put("PAROL.AOS", password_file_text("prepod"), 0600);
  }

  void put(const char* name, const std::string& bytes, mode_t mode) {
    std::string path = course + "/" + name;
    ASSERT_TRUE(top.write_file(std::string("course/") + name, bytes));
    ASSERT_EQ(chown(path.c_str(), TEACHER, COURSE_GROUP), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  // tutor's main sequence on a key script as `who`, with umask 007, in the
  // course folder. The child's last screen is loaded here.
  int run_as(const Account& who, const Script& s) {
    std::string dump = out.path + "/screen.dump";
    unlink(dump.c_str());
    int status = run_in_child(course.c_str(), [&] {
      gid_t groups[] = {COURSE_GROUP};
      if (setgroups(1, groups) != 0 || setresgid(who.gid, who.gid, who.gid) != 0 ||
          setresuid(who.uid, who.uid, who.uid) != 0 || geteuid() != who.uid)
        _exit(97);
      umask(007);
      text_use_script(s, dump.c_str());
      std::string err;
      if (!text_start(&err)) text_exit(98);
      tutor_main();
      text_exit(0);
    }, nullptr, 30);
    TextDump d{};
    EXPECT_TRUE(text_load_dump(dump.c_str(), &d)) << "no screen from the child, status " << status;
    return status;
  }

  // The results files of the course folder.
  std::vector<std::string> results_files() const {
    std::vector<std::string> names;
    DIR* d = opendir(course.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
      if (dos_name_matches("*.STU", e->d_name)) names.push_back(e->d_name);
    closedir(d);
    return names;
  }
};

// From the title to the menu item `down` places below "Обучение", chosen,
// and the password typed.
Script teacher_item(int down) {
  Script s;
  script_clock(&s, 10, 0, 0);
  script_text(&s, "x");
  for (int i = 0; i < down; ++i) script_ext(&s, SC_DOWN);
  script_text(&s, "\rprepod\r");
  return s;
}

TEST_F(SharedFolder, StudentRunsTeacherReadsAndDeletes) {
  // The student: a whole lesson, one right answer, back in the menu.
  Script lesson;
  script_clock(&lesson, 9, 30, 15);
  script_text(&lesson, "x\rПетров\r\rда\r  ");
  EXPECT_EQ(run_as(STUDENT_ACCOUNT, lesson), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(text_at(10, 27, cp866("Выберите нужный режим работы"), 7, 0));
  ASSERT_EQ(results_files(), std::vector<std::string>{"OT093015.stu"});
  std::string path = course + "/OT093015.stu";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, STUDENT);
  EXPECT_EQ(st.st_gid, COURSE_GROUP);   // the folder's group, not the student's own
  EXPECT_EQ(st.st_mode & 0777, 0660u);  // 0666 less the umask 007
  std::string bytes = file_bytes(path);
  EXPECT_NE(bytes.find(cp866("Фамилия: Петров").str()), std::string::npos);
  EXPECT_NE(bytes.find(cp866("Ваша ориентировочная оценка: отлично").str()), std::string::npos);

  // The student's tutor cannot read the teacher's password file: each
  // teacher item is refused, even with the right password.
  for (int item = 1; item <= 3; ++item) {
    SCOPED_TRACE(item);
    EXPECT_EQ(run_as(STUDENT_ACCOUNT, teacher_item(item)), PLATFORM_EXIT_SCRIPT_END);
    EXPECT_TRUE(text_at(24, 15, cp866(" ФАЙЛ ПАРОЛЯ PAROL.AOS НЕ ЧИТАЕТСЯ - ДОСТУП ЗАКРЫТ "), 0, 7));
  }

  // The teacher: the student's run in the grade list...
  Script grades = teacher_item(2);
  script_text(&grades, "н");
  EXPECT_EQ(run_as(TEACHER_ACCOUNT, grades), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_EQ(screen_text(4, 1, 52), cp866("  1     T1            Петров                 отлично").str());

  // ... and deleted in the answer viewer (the password is asked again).
  Script viewer = teacher_item(3);
  script_text(&viewer, "н");
  script_ext(&viewer, SC_DEL);
  EXPECT_EQ(run_as(TEACHER_ACCOUNT, viewer), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(results_files().empty());
  EXPECT_TRUE(text_at(20, 25, cp866(" ВВЕДИТЕ ПАРОЛЬ: "), 7, 0));
  // The password file is still the teacher's alone.
  ASSERT_EQ(stat((course + "/PAROL.AOS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
