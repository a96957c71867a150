// Operation N made to fail, for N = 1, 2, ... until the sequence succeeds.
#include <cerrno>

#include "dos_fixture.h"

namespace {

using Faults = DosFolder;

// A results file's life: create, three lines, close. Returns the first error.
int write_results(const char* name) {
  DosFile f;
  int err = dos_create(&f, name, DOS_EXCLUSIVE);
  if (err) return err;
  const char* lines[] = {"surname", "topic", "answer"};
  for (const char* l : lines)
    if ((err = dos_write_line(&f, l))) break;
  int close_err = dos_close(&f);
  return err ? err : close_err;
}

TEST_F(Faults, EveryOperationOfAWriteReportsItsFailureAndLeavesNothingOpen) {
  dos_fault_reset();
  ASSERT_EQ(write_results("probe.stu"), 0);
  const int ops = dos_op_count();
  EXPECT_EQ(ops, 5);  // create, three lines, close
  ASSERT_EQ(dos_delete("probe.stu"), 0);

  const int fds = open_fd_count();
  for (int n = 1; n <= ops; ++n) {
    SCOPED_TRACE(n);
    dos_fault_reset();
    dos_fault_at(n, ENOSPC);
    EXPECT_EQ(write_results("r.stu"), ENOSPC);
    EXPECT_EQ(open_fd_count(), fds);
    dos_fault_reset();
    dos_delete("r.stu");
  }
  dos_fault_reset();
  dos_fault_at(ops + 1, ENOSPC);
  EXPECT_EQ(write_results("r.stu"), 0);
  EXPECT_EQ(contents("r.stu"), "surname\r\ntopic\r\nanswer\r\n");
}

TEST_F(Faults, ReadsOpenListAndDeleteFail) {
  ASSERT_TRUE(dir.write_file("k.alb", "a\r\nb\r\n"));
  DosFile f;
  dos_fault_at(1, EACCES);
  EXPECT_EQ(dos_open_read(&f, "k.alb"), EACCES);
  EXPECT_FALSE(dos_is_open(&f));

  dos_fault_reset();
  ASSERT_EQ(dos_open_read(&f, "k.alb"), 0);
  dos_fault_at(3, EIO);  // the second line's read
  std::string line;
  EXPECT_TRUE(dos_read_line(&f, &line));
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(dos_read_line(&f, &line));
  EXPECT_EQ(f.error, EIO);
  EXPECT_EQ(dos_close(&f), EIO);

  dos_fault_reset();
  ASSERT_EQ(dos_open_read(&f, "k.alb"), 0);
  dos_fault_at(2, EIO);
  char buf[8];
  int got = -1;
  EXPECT_EQ(dos_read_at(&f, 0, buf, 8, &got), EIO);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(dos_close(&f), 0);

  dos_fault_reset();
  dos_fault_at(1, EIO);
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(dos_list_into("*.alb", &names), EIO);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(dos_list("*.alb"), std::vector<std::string>{"k.alb"});

  dos_fault_reset();
  dos_fault_at(1, EPERM);
  EXPECT_EQ(dos_delete("k.alb"), EPERM);
  EXPECT_TRUE(dir.exists("k.alb"));
}

TEST_F(Faults, CloseMadeToFailStillClosesTheFile) {
  const int fds = open_fd_count();
  DosFile f;
  ASSERT_EQ(dos_create(&f, "c.txt", DOS_TRUNCATE), 0);
  ASSERT_EQ(dos_write_line(&f, "x"), 0);
  dos_fault_at(dos_op_count() + 1, EIO);
  EXPECT_EQ(dos_close(&f), EIO);
  EXPECT_FALSE(dos_is_open(&f));
  EXPECT_EQ(open_fd_count(), fds);
}

constexpr int REPLACE_OPS = 6;

TEST_F(Faults, ReplaceCountsItsSteps) {
  ASSERT_EQ(dos_replace("PAROL.AOS", "new"), 0);
  EXPECT_EQ(dos_op_count(), REPLACE_OPS);
}

// A failure before the rename keeps the old file and leaves no temporary
// file; a failed folder sync comes after the rename, so the new one is there.
TEST_F(Faults, ReplaceMadeToFailKeepsTheOldFileWhole) {
  for (int n = 1; n <= REPLACE_OPS; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(dir.write_file("PAROL.AOS", "old contents\r\n"));
    dos_fault_reset();
    dos_fault_at(n, ENOSPC);
    EXPECT_EQ(dos_replace("parol.aos", "new contents\r\n"), ENOSPC);
    EXPECT_EQ(contents("PAROL.AOS"), n < REPLACE_OPS ? "old contents\r\n" : "new contents\r\n");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"PAROL.AOS"});
  }
}

// A crash at each step (in a child, as a power cut) leaves the old file or
// the new one whole; a stale temporary file is ignored by listing and by
// the next replacement.
TEST_F(Faults, ReplaceCrashingAtEachStepLeavesOldOrNew) {
  const std::string old_text(5000, 'o'), new_text(7000, 'n');
  for (int n = 1; n <= REPLACE_OPS; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(dir.write_file("LESSON.ALB", old_text));
    int status = run_in_child(dir.path.c_str(), [&] {
      dos_fault_reset();
      dos_fault_at(n, 0, true);
      dos_replace("LESSON.ALB", new_text);
      _exit(0);
    });
    EXPECT_EQ(status, DOS_CRASH_EXIT);
    std::string now = contents("LESSON.ALB");
    EXPECT_TRUE(now == (n <= 5 ? old_text : new_text)) << now.size() << " bytes";
    EXPECT_EQ(dos_list("*.*"), std::vector<std::string>{"LESSON.ALB"});
    ASSERT_EQ(dos_replace("LESSON.ALB", "after\r\n"), 0);
    EXPECT_EQ(contents("LESSON.ALB"), "after\r\n");
  }
}

}  // namespace
