// File failures during a training run, made to happen at each file
// operation in turn, and the end-of-lesson screen for given counters.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/base/dosfile.h"
#include "tests/support/fault_sweep.h"
#include "tests/tutor_shell/screen_check.h"
#include "tutor/lessons/finish_lesson.h"
#include "tutor/shell/training.h"

// An I/O error of the catalogue or of the results file, named in the notice.
static bool disk_error_shown() {
  return text_at(25, 25, cp866(" **** ОШИБКА ДИСКА: ФАЙЛ Katalog.alb **** "), 15, 4) ||
         text_at(25, 25, cp866(" **** ОШИБКА ДИСКА: ФАЙЛ OT100000.stu **** "), 15, 4);
}

static bool any_results_file(const TempDir& dir) {
  for (const std::string& n : dir.list())
    if (n.size() > 4 && n.substr(n.size() - 4) == ".stu") return true;
  return false;
}

// Exit status of a training() run in the child: how it went. A run without
// a fault ends with the number of file operations it made.
enum { RUN_FAULT_NOT_REACHED = 0, RUN_FAULT_REACHED = 1, RUN_DESCRIPTOR_LEFT_OPEN = 99 };

// training() with file operation fault_op failing (0: none).
static void training_with_fault(int fault_op) {
  int before = open_fd_count();
  dos_fault_reset();
  if (fault_op > 0) dos_fault_at(fault_op, EIO);
  training();
  int ops = dos_op_count();
  if (open_fd_count() != before) text_exit(RUN_DESCRIPTOR_LEFT_OPEN);
  if (fault_op == 0) text_exit(ops < RUN_DESCRIPTOR_LEFT_OPEN ? ops : RUN_DESCRIPTOR_LEFT_OPEN - 1);
  text_exit(ops >= fault_op ? RUN_FAULT_REACHED : RUN_FAULT_NOT_REACHED);
}

static void write_catalogue(const TempDir& dir) {
  ASSERT_TRUE(dir.write_file("Katalog.alb", dos_text({"[1]", "One", "A1 a", "A2 b", "[2]", "Two", "B1 c"})));
}

static Script leave_with_esc() {
  Script s;
  script_clock(&s, 10, 0, 0);
  script_text(&s, "Surname\r");
  script_text(&s, "z");  // the error display's key, or ignored by the topic choice
  script_key(&s, key_char(KEY_ESC));
  script_text(&s, "z");  // the error display's key when the deletion failed
  return s;
}

static int ops_of_esc_run() {
  TempDir dir;
  write_catalogue(dir);
  return run_scripted(dir, leave_with_esc(), [] { training_with_fault(0); });
}

// Leaving the topic choice with Esc: every operation from the create of the
// results file to its deletion fails once; each ends in the error display
// with every file closed and nothing left behind but a file whose deletion
// was the operation that failed.
TEST(TrainingFaults, EachOperationUpToEscEndsInTheErrorDisplay) {
  int ops = ops_of_esc_run();
  ASSERT_GT(ops, 6);  // create, write, open, reads, close, close, delete
  ASSERT_LT(ops, RUN_DESCRIPTOR_LEFT_OPEN - 1);
  for (int op = 1; op <= ops + 1; ++op) {
    TempDir dir;
    write_catalogue(dir);
    int status = run_scripted(dir, leave_with_esc(), [&] { training_with_fault(op); });
    if (op == ops + 1) {
      EXPECT_EQ(status, RUN_FAULT_NOT_REACHED);
      EXPECT_FALSE(any_results_file(dir));
      break;
    }
    ASSERT_EQ(status, RUN_FAULT_REACHED) << "op " << op;
    // The run ends with three operations: closing the catalogue, closing
    // the results file and deleting it. A failed close of either changes
    // nothing for a file read to its end or thrown away; every other
    // failure is shown.
    bool harmless_close = op == ops - 2 || op == ops - 1;
    EXPECT_EQ(disk_error_shown(), !harmless_close) << "op " << op;
    EXPECT_EQ(any_results_file(dir), op == ops) << "op " << op;
  }
}

// The topic lines are the last two operations before the lesson starts (in
// the Esc run those are the close and the deletion).
TEST(TrainingFaults, TopicLinesFailingEndInTheErrorDisplay) {
  int ops = ops_of_esc_run();
  Script s;
  script_clock(&s, 10, 0, 0);
  script_text(&s, "Surname\r\rz");
  for (int op = ops - 1; op <= ops; ++op) {
    TempDir dir;
    write_catalogue(dir);
    EXPECT_EQ(run_scripted(dir, s, [&] { training_with_fault(op); }), RUN_FAULT_REACHED) << "op " << op;
    EXPECT_TRUE(text_at(25, 25, cp866(" **** ОШИБКА ДИСКА: ФАЙЛ OT100000.stu **** "), 15, 4)) << "op " << op;
    EXPECT_FALSE(any_results_file(dir)) << "op " << op;
  }
}

struct FinishCase {
  const char* name;
  LessonCounters c;
  TimeOfDay start, end;
  const char* grade;   // UTF-8
  const char* right;   // the numbers in their text form
  const char* self;
  const char* wrong;
  const char* time;    // nullptr: no time line
};

// The end of a lesson with case c's counters, in the child.
static void finish_body(const FinishCase& c) {
  static ResultsFile rf;
  if (results_create(&rf, {9, 0, 0, 0}) != 0) text_exit(2);
  results_write_surname(&rf, "S");
  TimeOfDay end = c.end;
  clock_override(&end);
  bool ok = finish_lesson(c.c, c.start, &rf);
  text_exit(ok ? 0 : 1);
}

TEST(FinishLesson, ScreenAndSummaryLines) {
  const FinishCase cases[] = {
      {"four of five", {8, 5, 4, 0}, {9, 0, 30, 0}, {9, 3, 10, 0}, "отлично", " 4 ", " 0 ", " 1 ", " 3 минуты"},
      {"nothing counted", {0, 0, 0, 0}, {9, 0, 0, 0}, {9, 1, 0, 0}, "плохо", " 0 ", " 0 ", " 0 ", " 1 минута"},
      {"self-assessed", {14, 10, 6, 2}, {9, 0, 0, 0}, {9, 21, 0, 0}, "хорошо", " 6 ", " 2 ", " 4 ", " 21 минут"},
      {"over midnight", {5, 5, 2, 1}, {23, 58, 0, 0}, {0, 2, 0, 0}, "удовлетворительно", " 2 ", " 1 ", " 3 ", nullptr},
  };
  for (const FinishCase& c : cases) {
    TempDir dir;
    Script s;
    script_ext(&s, SC_F1);  // any key but Esc goes on
    EXPECT_EQ(run_scripted(dir, s, [&] { finish_body(c); }), 0) << c.name;
    EXPECT_TRUE(text_at(1, 15, "\xDA", 14, 0)) << c.name;
    EXPECT_TRUE(text_at(11, 66, "\xD9", 14, 0)) << c.name;
    EXPECT_TRUE(text_at(6, 66, "\xB3", 14, 0)) << c.name;
    EXPECT_TRUE(text_at(3, 22, cp866("У Р О К   З А К О Н Ч Е Н"), 15, 0)) << c.name;
    std::string grade_line = cp866("Ваша ориентировочная оценка: ").str() + utf8_to_cp866(c.grade);
    std::string right_line = cp866("правильных ответов: ").str() + c.right;
    std::string self_line = cp866("из них по самооценке: ").str() + c.self;
    std::string wrong_line = cp866("неверных ответов: ").str() + c.wrong;
    EXPECT_TRUE(text_at(5, 18, grade_line, 15, 0)) << c.name;
    EXPECT_TRUE(text_at(6, 18, right_line, 15, 0)) << c.name;
    EXPECT_TRUE(text_at(7, 18, self_line, 15, 0)) << c.name;
    EXPECT_TRUE(text_at(8, 18, wrong_line, 15, 0)) << c.name;
    std::string time_line;
    if (c.time) {
      time_line = cp866("затраченное время: ").str() + utf8_to_cp866(c.time);
      EXPECT_TRUE(text_at(9, 18, time_line, 15, 0)) << c.name;
    } else {
      EXPECT_TRUE(text_at(9, 16, std::string(50, ' '), 14, 0)) << c.name;
    }
    EXPECT_TRUE(text_at(13, 18, cp866(" для продолжения работы нажмите любую клавишу "), 14, 0)) << c.name;

    std::string expected = dos_text({cp866("Фамилия: S"), "  ", grade_line, right_line, self_line, wrong_line});
    if (c.time) expected += time_line + "\r\n";
    std::string bytes;
    ASSERT_TRUE(dir.read_file("OT090000.stu", &bytes));
    EXPECT_EQ(bytes, expected) << c.name;
  }
}

TEST(FinishLesson, EscThereEndsTheProgramWithTheFileComplete) {
  const FinishCase c = {"esc", {2, 1, 1, 0}, {9, 0, 0, 0}, {9, 5, 0, 0}, "", "", "", "", nullptr};
  TempDir dir;
  Script s;
  script_key(&s, key_char(KEY_ESC));
  EXPECT_EQ(run_scripted(dir, s, [&] { finish_body(c); }), 0);
  std::string bytes;
  ASSERT_TRUE(dir.read_file("OT090000.stu", &bytes));
  EXPECT_NE(bytes.find(cp866("затраченное время:  5 минут").str() + "\r\n"), std::string::npos);
}

// The summary failing at each of its writes, at its sync and at the close,
// until it runs to its end: the error display, the file closed, no "press
// any key" line of the grade screen.
TEST(FinishLesson, WriteFailureEndsInTheErrorDisplay) {
  const FinishCase c = {"fail", {2, 1, 1, 0}, {9, 0, 0, 0}, {9, 5, 0, 0}, "", "", "", "", nullptr};
  for (int op = 1;; ++op) {
    ASSERT_LT(op, FAULT_SWEEP_MAX);
    TempDir dir;
    Script s;
    script_text(&s, "z");
    int status = run_scripted(dir, s, [&] {
      static ResultsFile rf;
      if (results_create(&rf, {9, 0, 0, 0}) != 0) text_exit(2);
      TimeOfDay end = c.end;
      clock_override(&end);
      int before = open_fd_count();
      dos_fault_reset();
      dos_fault_at(op, ENOSPC);
      bool ok = finish_lesson(c.c, c.start, &rf);
      if (open_fd_count() != before - 1) text_exit(99);  // the results file closed
      if (!fault_reached(op)) text_exit(ok ? FAULT_NOT_REACHED_EXIT : 2);
      text_exit(ok ? 0 : 1);
    });
    if (status == FAULT_NOT_REACHED_EXIT) {
      EXPECT_GE(op, 9) << "the summary's six lines, its sync and the close were swept";
      break;
    }
    EXPECT_EQ(status, 1) << "op " << op;
    EXPECT_TRUE(text_at(25, 25, cp866(" **** ДИСК ЗАПОЛНЕН: ФАЙЛ OT090000.stu НЕ ЗАПИСАН **** "), 15, 4))
        << "op " << op;
    EXPECT_TRUE(text_at(3, 22, cp866("У Р О К   З А К О Н Ч Е Н"), 15, 0)) << "op " << op;
  }
}
