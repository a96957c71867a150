// The results file: its name, the bytes of its lines, the exclusive create
// that keeps another run's file, and the failure of each file operation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/clock.h"
#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/child_run.h"
#include "tests/support/dos_text.h"
#include "tests/support/in_temp_dir.h"
#include "tests/support/results_names.h"
#include "tests/support/syncs_fail.h"
#include "tutor/files/results_file.h"

struct ResultsTest : InTempDir {
  std::string contents(const char* name) {
    std::string bytes;
    EXPECT_TRUE(dir.read_file(name, &bytes)) << name;
    return bytes;
  }
};

TEST_F(ResultsTest, NameIsOTAndTheTimeOfSignIn) {
  char name[16];
  results_file_name({9, 30, 15, 99}, name);
  EXPECT_STREQ(name, "OT093015.stu");
  results_file_name({0, 0, 0, 0}, name);
  EXPECT_STREQ(name, "OT000000.stu");
  results_file_name({23, 59, 59, 0}, name);
  EXPECT_STREQ(name, "OT235959.stu");
}

TEST_F(ResultsTest, LinesByteForByte) {
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {14, 25, 7, 0}), 0);
  EXPECT_STREQ(rf.name, "OT142507.stu");
  EXPECT_EQ(results_write_surname(&rf, cp866("Иванов")), 0);
  EXPECT_EQ(results_write_topic(&rf, "POLE"), 0);
  TimeOfDay answered{14, 30, 2, 0};
  clock_override(&answered);
  EXPECT_EQ(results_write_answer(&rf, 5, cp866("два звена")), 0);
  EXPECT_EQ(results_write_answer(&rf, 12, ""), 0);
  LessonCounters c;
  c.points = 7;
  c.counted = 5;
  c.right = 3;
  c.self_assessed = 1;
  EXPECT_EQ(results_write_summary(&rf, c, 3), 0);
  EXPECT_EQ(results_close(&rf), 0);

  std::string rule(58, '_');
  std::string expected = dos_text({
      cp866("Фамилия: Иванов"),
      cp866("Тема занятия: POLE"),
      "  ",
      cp866("Вопрос N 5   время: 14:30:02"),
      cp866("два звена"),
      rule,
      cp866("Вопрос N 12   время: 14:30:02"),
      "",
      rule,
      "  ",
      cp866("Ваша ориентировочная оценка: хорошо"),
      cp866("правильных ответов:  3 "),
      cp866("из них по самооценке:  1 "),
      cp866("неверных ответов:  2 "),
      cp866("затраченное время:  3 минуты"),
  });
  EXPECT_EQ(contents("OT142507.stu"), expected);
}

TEST_F(ResultsTest, SummaryWithoutTimeLineOverMidnightAndNothingCounted) {
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {23, 59, 0, 0}), 0);
  LessonCounters c;
  EXPECT_EQ(results_write_summary(&rf, c, -1430), 0);
  EXPECT_EQ(results_close(&rf), 0);
  EXPECT_EQ(contents("OT235900.stu"), dos_text({
                                          "  ",
                                          cp866("Ваша ориентировочная оценка: плохо"),
                                          cp866("правильных ответов:  0 "),
                                          cp866("из них по самооценке:  0 "),
                                          cp866("неверных ответов:  0 "),
                                      }));
}

// The file of a run gets the permissions the umask allows, so the course
// group can read and delete it, and holds its lock while the run goes on.
TEST_F(ResultsTest, FileIsWhatTheUmaskAllowsAndLockedWhileOpen) {
  for (mode_t mask : {mode_t(007), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    mode_t old = umask(mask);
    ResultsFile rf;
    ASSERT_EQ(results_create(&rf, {10, 0, 0, 0}), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(rf.name, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_TRUE(dos_is_locked(rf.name));
    std::string name = rf.name;
    EXPECT_EQ(results_close(&rf), 0);
    EXPECT_FALSE(dos_is_locked(name));
    ASSERT_EQ(unlink(name.c_str()), 0);
  }
}

TEST_F(ResultsTest, TakenNameMovesToTheNextFreeSecond) {
  ASSERT_TRUE(dir.write_file("OT093015.stu", "first run"));
  ASSERT_TRUE(dir.write_file("ot093016.STU", "second run"));  // another spelling is the same DOS name
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {9, 30, 15, 0}), 0);
  EXPECT_STREQ(rf.name, "OT093017.stu");
  EXPECT_EQ(results_write_surname(&rf, "C"), 0);
  EXPECT_EQ(results_close(&rf), 0);
  EXPECT_EQ(contents("OT093015.stu"), "first run");
  EXPECT_EQ(contents("ot093016.STU"), "second run");
  EXPECT_EQ(contents("OT093017.stu"), dos_text({cp866("Фамилия: C")}));
}

TEST_F(ResultsTest, TakenNameAtMidnightWrapsToTheNextDay) {
  ASSERT_TRUE(dir.write_file("OT235959.stu", "x"));
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {23, 59, 59, 0}), 0);
  EXPECT_STREQ(rf.name, "OT000000.stu");
  results_close(&rf);
}

// A folder that holds every second's name still gives a run its file: the
// sign-in second's name with a letter after it, then two letters; every
// file already there is kept.
TEST_F(ResultsTest, FullDayOfNamesGoesOnWithLongerNames) {
  ASSERT_TRUE(fill_every_second_name(dir.path));
  ASSERT_TRUE(dir.write_file("ot093015b.STU", "another spelling"));  // the same DOS name as B
  const char* want[] = {"OT093015A.stu", "OT093015C.stu", "OT093015D.stu"};
  for (const char* name : want) {
    ResultsFile rf;
    ASSERT_EQ(results_create(&rf, {9, 30, 15, 0}), 0) << name;
    EXPECT_STREQ(rf.name, name);
    EXPECT_EQ(results_write_surname(&rf, "S"), 0);
    EXPECT_EQ(results_close(&rf), 0);
    EXPECT_EQ(contents(name), dos_text({cp866("Фамилия: S")}));
  }
  EXPECT_EQ(contents("OT093015.stu"), "");
  EXPECT_EQ(contents("ot093015b.STU"), "another spelling");

  // The one-letter names of 23:59:59 taken: two letters, then the next
  // second (over midnight) once those are gone as well.
  for (char c = 'A'; c <= 'Z'; ++c)
    ASSERT_TRUE(dir.write_file(std::string("OT235959") + c + ".stu", ""));
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {23, 59, 59, 0}), 0);
  EXPECT_STREQ(rf.name, "OT235959AA.stu");
  results_close(&rf);
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      if ((a == 'A' && b == 'A') || (a == 'Z' && b == 'Z')) continue;
      ASSERT_TRUE(dir.write_file(std::string("OT235959") + a + b + ".stu", ""));
    }
  // The last of the longer names comes before the next second's.
  ResultsFile last;
  ASSERT_EQ(results_create(&last, {23, 59, 59, 0}), 0);
  EXPECT_STREQ(last.name, "OT235959ZZ.stu");
  results_close(&last);
  ResultsFile next;
  ASSERT_EQ(results_create(&next, {23, 59, 59, 0}), 0);
  EXPECT_STREQ(next.name, "OT000000A.stu");
  results_close(&next);
}

TEST_F(ResultsTest, DiscardDeletesOnlyItsOwnFile) {
  ResultsFile rf;
  ASSERT_EQ(results_create(&rf, {10, 0, 0, 0}), 0);
  EXPECT_EQ(results_discard(&rf), 0);
  EXPECT_FALSE(dir.exists("OT100000.stu"));

  // A file already gone (the teacher cleared the folder during the run) is
  // as good as deleted.
  ResultsFile gone;
  ASSERT_EQ(results_create(&gone, {10, 30, 0, 0}), 0);
  ASSERT_EQ(unlink("OT103000.stu"), 0);
  EXPECT_EQ(results_discard(&gone), 0);

  // A create that fails keeps no name, so the discard that follows cannot
  // remove someone else's file.
  ASSERT_TRUE(dir.write_file("OT110000.stu", "other"));
  ResultsFile failed;
  dos_fault_reset();
  dos_fault_at(3, EACCES);  // the create of OT110001.stu, after the listing of the taken names
  EXPECT_EQ(results_create(&failed, {11, 0, 0, 0}), EACCES);
  EXPECT_EQ(results_discard(&failed), 0);
  EXPECT_EQ(contents("OT110000.stu"), "other");
}

// An answer is accepted only once the disk holds it: when the disk's sync
// fails (every real sync made to fail in a child), the answer's write
// fails with the disk's error, and so does each write after it.
TEST_F(ResultsTest, AnAnswerWhoseSyncFailsIsAFailedWrite) {
  std::string out;
  int status = run_in_child(dir.path.c_str(), [] {
    ResultsFile rf;
    if (results_create(&rf, {8, 0, 0, 0}) || results_write_surname(&rf, "S") || results_write_topic(&rf, "T"))
      _exit(3);
    if (!syncs_fail_from_now(EIO)) _exit(SYNCS_FAIL_UNAVAILABLE);
    int answer = results_write_answer(&rf, 1, "a");
    int next = results_write_answer(&rf, 2, "b");
    int closed = results_close(&rf);
    printf("answer %d next %d close %d", answer, next, closed);
    fflush(stdout);
    _exit(0);
  }, &out);
  if (status == SYNCS_FAIL_UNAVAILABLE) GTEST_SKIP() << "this kernel or container refuses seccomp filters";
  ASSERT_EQ(status, 0) << out;
  const std::string eio = std::to_string(EIO);
  EXPECT_EQ(out, "answer " + eio + " next " + eio + " close " + eio);
}

// Each file operation of a whole run made to fail in turn: the failure is
// reported by the call that met it (or by the close), and no descriptor is
// left open.
TEST_F(ResultsTest, EachOperationFailingIsReportedAndClosed) {
  LessonCounters c;
  c.points = 2;
  c.counted = 1;
  c.right = 1;
  int baseline = open_fd_count();
  for (int op = 1;; ++op) {
    ASSERT_LT(op, 50);
    for (const std::string& n : dir.list()) unlink(n.c_str());
    dos_fault_reset();
    dos_fault_at(op, ENOSPC);
    ResultsFile rf;
    int err = results_create(&rf, {8, 0, 0, 0});
    if (!err) err = results_write_surname(&rf, "S");
    if (!err) err = results_write_topic(&rf, "T");
    if (!err) err = results_write_answer(&rf, 1, "a");
    if (!err) err = results_write_summary(&rf, c, 1);
    int close_err = results_close(&rf);
    EXPECT_EQ(open_fd_count(), baseline) << "op " << op;
    if (dos_op_count() < op) {  // the fault was never reached: a clean run
      EXPECT_EQ(err, 0);
      EXPECT_EQ(close_err, 0);
      break;
    }
    EXPECT_TRUE(err == ENOSPC || close_err == ENOSPC) << "op " << op << " failed silently";
  }
}

// The program can end in the middle of a lesson (Esc at a pause): the lines
// written so far reach the disk.
TEST(ResultsExit, OpenFileKeptWhenTheProgramEnds) {
  TempDir dir;
  int status = run_in_child(dir.path.c_str(), [] {
    static ResultsFile rf;
    if (results_create(&rf, {12, 0, 0, 0}) != 0) _exit(2);
    results_write_surname(&rf, "Petrov");
    results_write_topic(&rf, "SKAN");
    exit(0);
  });
  EXPECT_EQ(status, 0);
  std::string bytes;
  ASSERT_TRUE(dir.read_file("OT120000.stu", &bytes));
  EXPECT_EQ(bytes, dos_text({cp866("Фамилия: Petrov"), cp866("Тема занятия: SKAN"), "  "}));
}
