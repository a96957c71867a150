// A classroom on one server, end to end: a real sshd whose Match Group block
// forces tutor in a course folder, ten students and the teacher signed in
// over `ssh -tt` at once, each in a tmux window of its own. Every student
// answers the lesson POLE to its end; the teacher's grade list then shows
// all ten runs, and every results file holds its own student's surname and
// answers, nobody else's.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/classroom/ssh_server.h"
#include "tests/support/tutor_e2e.h"

namespace {

const char* const SURNAMES[] = {"Иванов", "Петров",   "Сидоров", "Кузнецов", "Смирнов",
                                "Попов",  "Васильев", "Соколов", "Михайлов", "Новиков"};
const int STUDENTS = 10;

const char MENU[] = "Выберите нужный режим работы";

// Processes whose current folder is `dir`: the tutors of this test.
std::vector<pid_t> processes_in(const std::string& dir) {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (!proc) return out;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/%d/cwd", int(pid));
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (dir == target) out.push_back(pid);
  }
  closedir(proc);
  return out;
}

void send_hex(TmuxSession& tm, const std::string& hex) {
  std::vector<std::string> argv = {"tmux", "-L", tm.socket, "send-keys", "-t", "t", "-H"};
  std::istringstream in(hex);
  for (std::string b; in >> b;) argv.push_back(b);
  run_command(argv);
}

class Classroom : public ::testing::Test {
 protected:
  TempDir work;    // sshd's keys, config and log
  TempDir course;  // the course folder tutor runs in
  SshServer ssh;
  std::vector<std::unique_ptr<TmuxSession>> panes;

  void SetUp() override {
    ASSERT_TRUE(course.copy_files_from(source_path("course").c_str()));
    std::string why;
    std::string force = "cd '" + course.path + "' && exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + TUTOR_BINARY + "'";
    if (!ssh.start(work.path, force, &why)) GTEST_SKIP() << why;
    // One sign-in without a terminal first: tutor answers that it needs one.
    std::string out;
    run_command({"sh", "-c", ssh.client_command("-T") + " 2>&1"}, &out);
    if (out.find("must be a terminal") == std::string::npos) {
      std::string log = ssh.log();
      if (log.find("account is locked") != std::string::npos)
        GTEST_SKIP() << "sshd refuses the account " << ssh.user << " (its password is locked): " << log;
      FAIL() << "no sign-in over ssh: " << out << "\n" << log;
    }
  }

  void TearDown() override {
    for (auto& p : panes) {  // the clients go, so the server's sessions end
      run_command({"tmux", "-L", p->socket, "kill-server"});
      p->running = false;
    }
    for (int i = 0; i < 250 && !processes_in(course.path).empty(); ++i) usleep(20000);
    for (pid_t pid : processes_in(course.path)) kill(pid, SIGKILL);
    ssh.stop();
  }

  // A new window signed in over ssh; the pane shows "EXIT=<status>" when
  // ssh has ended.
  TmuxSession& sign_in() {
    panes.push_back(std::make_unique<TmuxSession>());
    TmuxSession& tm = *panes.back();
    EXPECT_TRUE(tm.start(work.path, ssh.client_command("-tt") + "; echo \"EXIT=$?\"; sleep 60"));
    return tm;
  }
  void wait_all(const std::vector<TmuxSession*>& all, const std::string& text) {
    for (size_t i = 0; i < all.size(); ++i)
      ASSERT_TRUE(all[i]->wait_for(text, 20000)) << "window " << i << ": " << text << "\n" << all[i]->capture();
  }
  void answer_all(const std::vector<TmuxSession*>& all, const std::vector<std::string>& answers) {
    for (size_t i = 0; i < all.size(); ++i) {
      all[i]->text(answers[i]);
      all[i]->keys({"Enter"});
    }
  }
  void space_all(const std::vector<TmuxSession*>& all) {
    for (TmuxSession* t : all) t->keys({"Space"});
  }
};

std::vector<std::string> each(const std::string& prefix, const std::string& suffix = "") {
  std::vector<std::string> out;
  for (const char* s : SURNAMES) out.push_back(prefix + s + suffix);
  return out;
}

TEST_F(Classroom, TenStudentsAndTheTeacherAtOnceOverSsh) {
  std::vector<TmuxSession*> students;
  for (int i = 0; i < STUDENTS; ++i) students.push_back(&sign_in());
  TmuxSession& teacher = sign_in();
  wait_all(students, TUTOR_TITLE_READY);
  ASSERT_TRUE(teacher.wait_for(TUTOR_TITLE_READY, 20000)) << teacher.capture() << ssh.log();

  // The teacher goes to the menu with the students and waits there.
  teacher.keys({"x"});
  for (TmuxSession* s : students) s->keys({"x"});
  wait_all(students, MENU);
  ASSERT_TRUE(teacher.wait_for(MENU)) << teacher.capture();
  for (TmuxSession* s : students) s->keys({"Enter"});
  wait_all(students, "введите вашу фамилию:");
  for (int i = 0; i < STUDENTS; ++i) students[i]->text(SURNAMES[i]);
  for (int i = 0; i < STUDENTS; ++i) ASSERT_TRUE(students[i]->wait_for(SURNAMES[i])) << students[i]->capture();
  for (TmuxSession* s : students) s->keys({"Enter"});  // all sign in within a few ms
  wait_all(students, "Выбирайте тему занятия");

  // Down and Home as the user's terminal sends them, not as TERM's entry
  // says: CSI B and the VT220 Home, CSI 1 ~.
  for (TmuxSession* s : students) send_hex(*s, "1b 5b 42 1b 5b 31 7e");
  for (TmuxSession* s : students) s->keys({"Enter"});  // POLE, the first topic
  wait_all(students, "соединяет их между собой.");

  // The path of the bundled lesson: 1 wrong (asked again), 1 right, 2 right,
  // 4 wrong (to 7), 7 right, 8 right, 9 wrong; every answer names its student.
  answer_all(students, each("не знаю, "));
  wait_all(students, "повторяю вопрос:");
  answer_all(students, each("звено A и звено B, промежуточные линии, "));
  wait_all(students, "ваш счет:  2");
  space_all(students);
  wait_all(students, "Ответ дайте числом.");
  answer_all(students, std::vector<std::string>(STUDENTS, "12"));
  wait_all(students, "ваш счет:  4");
  space_all(students);
  wait_all(students, "существует свободный путь.");
  answer_all(students, each("не знаю совсем, "));
  wait_all(students, "ваш счет:  4");
  space_all(students);
  wait_all(students, "(МСЗ ПЛ или МСЗ ВЫХ)?");
  answer_all(students, each("1 - свободна, 0 - занята; "));
  wait_all(students, "ваш счет:  6");
  space_all(students);
  wait_all(students, "обрабатывать следующую заявку?");
  answer_all(students, each("сбросить в 0 разряды ПЛ и выхода; "));
  wait_all(students, "ваш счет:  8");
  space_all(students);
  wait_all(students, "связана одной ПЛ?");
  answer_all(students, each("два, "));
  wait_all(students, "(внутренняя блокировка).");
  space_all(students);
  wait_all(students, "У Р О К   З А К О Н Ч Е Н");
  space_all(students);
  wait_all(students, MENU);

  // The teacher, signed in all along, opens the grade list.
  teacher.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(teacher.wait_for("ВВЕДИТЕ ПАРОЛЬ:")) << teacher.capture();
  teacher.text("prepod");
  teacher.keys({"Enter"});
  ASSERT_TRUE(teacher.wait_for("ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н):")) << teacher.capture();
  teacher.text("н");
  ASSERT_TRUE(teacher.wait_for("N п/п Тема занятия")) << teacher.capture();
  ASSERT_TRUE(teacher.wait_for(SURNAMES[STUDENTS - 1])) << teacher.capture();
  std::string list = teacher.capture();
  for (int i = 0; i < STUDENTS; ++i) {
    SCOPED_TRACE(SURNAMES[i]);
    int rows = 0;
    std::istringstream in(list);
    for (std::string row; std::getline(in, row);) {
      if (row.find(std::string(" ") + SURNAMES[i] + " ") == std::string::npos) continue;
      ++rows;
      EXPECT_NE(row.find("POLE"), std::string::npos) << row;
      EXPECT_NE(row.find("отлично"), std::string::npos) << row;
    }
    EXPECT_EQ(rows, 1) << list;
  }
  teacher.keys({"Space"});
  ASSERT_TRUE(teacher.wait_for(MENU)) << teacher.capture();

  // Every session ends when its tutor ends: the last menu item.
  for (auto& p : panes) p->keys({"Up", "Enter"});
  for (size_t i = 0; i < panes.size(); ++i)
    ASSERT_TRUE(panes[i]->wait_for("EXIT=0")) << "window " << i << "\n" << panes[i]->capture();

  // Ten whole results files, each its own student's.
  std::vector<std::string> files = tutor_results_files(course);
  ASSERT_EQ(files.size(), size_t(STUDENTS));
  std::vector<int> owner_count(STUDENTS, 0);
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    std::string bytes;
    ASSERT_TRUE(course.read_file(name, &bytes));
    int owner = -1;
    for (int i = 0; i < STUDENTS; ++i) {
      bool named = bytes.find(utf8_to_cp866(std::string(", ") + SURNAMES[i] + "\r\n")) != std::string::npos ||
                   bytes.find(utf8_to_cp866(std::string("; ") + SURNAMES[i] + "\r\n")) != std::string::npos;
      bool signed_in = bytes.rfind(utf8_to_cp866(std::string("Фамилия: ") + SURNAMES[i] + "\r\n"), 0) == 0;
      if (signed_in) owner = i;
      else EXPECT_FALSE(named) << "another student's answer in it";
    }
    ASSERT_GE(owner, 0) << bytes;
    ++owner_count[owner];
    std::string s = SURNAMES[owner];
    for (const std::string& a : {"не знаю, " + s, "звено A и звено B, промежуточные линии, " + s, std::string("12"),
                                 "не знаю совсем, " + s, "1 - свободна, 0 - занята; " + s,
                                 "сбросить в 0 разряды ПЛ и выхода; " + s, "два, " + s})
      EXPECT_NE(bytes.find(utf8_to_cp866("\r\n" + a + "\r\n")), std::string::npos) << a;
    EXPECT_NE(bytes.find(utf8_to_cp866("Ваша ориентировочная оценка: отлично\r\nправильных ответов:  4 \r\n")),
              std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  }
  EXPECT_EQ(owner_count, std::vector<int>(STUDENTS, 1));
}

// The forced command is all a student gets: a command asked for runs tutor
// instead (which, without a terminal, says so and ends), and without a
// terminal nothing else is reached.
TEST_F(Classroom, AnAskedForCommandRunsTutorInstead) {
  std::string out;
  int rc = run_command({"sh", "-c", ssh.client_command("-T") + " 'echo SHELL-REACHED' 2>&1"}, &out);
  EXPECT_EQ(rc, 1) << out;
  EXPECT_EQ(out.find("SHELL-REACHED"), std::string::npos) << out;
  EXPECT_NE(out.find("tutor: standard input and output must be a terminal"), std::string::npos) << out;

  // With a terminal, "sh" asked for gives tutor's title, and its end ends
  // the session.
  TmuxSession& tm = *panes.emplace_back(std::make_unique<TmuxSession>());
  ASSERT_TRUE(tm.start(work.path, ssh.client_command("-tt") + " sh; echo \"EXIT=$?\"; sleep 60"));
  ASSERT_TRUE(tm.wait_for(TUTOR_TITLE_READY, 20000)) << tm.capture() << ssh.log();
  tm.keys({"Escape"});
  ASSERT_TRUE(tm.wait_for("EXIT=0")) << tm.capture();
  EXPECT_TRUE(processes_in(course.path).empty());
}

}  // namespace
