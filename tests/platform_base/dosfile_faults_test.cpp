// Operation N made to fail, for N = 1, 2, ... until the sequence succeeds.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include "tests/platform_base/dos_fixture.h"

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

// A write made to fail loses only itself and what follows: the close still
// puts the lines written before it into the file.
TEST_F(Faults, AWriteErrorKeepsTheLinesBeforeIt) {
  const char* whole[] = {"", "surname\r\n", "surname\r\ntopic\r\n"};
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    dos_fault_reset();
    dos_fault_at(2 + line, ENOSPC);  // operation 1 is the create
    EXPECT_EQ(write_results("w.stu"), ENOSPC);
    EXPECT_EQ(contents("w.stu"), whole[line]);
    dos_fault_reset();
    ASSERT_EQ(dos_delete("w.stu"), 0);
  }
}

TEST_F(Faults, FlushPutsTheLinesInTheFileBeforeTheClose) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
  ASSERT_EQ(dos_write_line(&f, "surname"), 0);
  EXPECT_EQ(contents("r.stu"), "");  // still in the buffer
  const int before = dos_op_count();
  EXPECT_EQ(dos_flush(&f), 0);
  EXPECT_EQ(dos_op_count(), before + 1);
  EXPECT_EQ(contents("r.stu"), "surname\r\n");
  EXPECT_EQ(dos_flush(&f), 0);  // nothing more to write
  ASSERT_EQ(dos_write_line(&f, "topic"), 0);
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(contents("r.stu"), "surname\r\ntopic\r\n");
  EXPECT_EQ(dos_flush(&f), EBADF);  // closed

  DosFile in;
  ASSERT_EQ(dos_open_read(&in, "r.stu"), 0);
  EXPECT_EQ(dos_flush(&in), EBADF);  // a file being read has nothing to write
  EXPECT_EQ(dos_close(&in), 0);
}

// A flush made to fail reports the error; the lines stay in the buffer and
// the close still writes them, reporting the same error.
TEST_F(Faults, FlushMadeToFailKeepsItsLinesForTheClose) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
  ASSERT_EQ(dos_write_line(&f, "surname"), 0);
  dos_fault_at(dos_op_count() + 1, EIO);
  EXPECT_EQ(dos_flush(&f), EIO);
  EXPECT_EQ(contents("r.stu"), "");
  EXPECT_EQ(dos_write_line(&f, "topic"), EIO);  // the file stays failed
  EXPECT_EQ(dos_close(&f), EIO);
  EXPECT_EQ(contents("r.stu"), "surname\r\n");
}

// A sync writes the buffer and counts one operation; made to fail, it is a
// failed write: the file keeps the error, later writes and the close report
// it, and the lines written before it are still put in the file by the close.
TEST_F(Faults, SyncWritesTheBufferAndAFailedSyncIsAFailedWrite) {
  DosFile f;
  ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
  ASSERT_EQ(dos_write_line(&f, "surname"), 0);
  int before = dos_op_count();
  EXPECT_EQ(dos_sync(&f), 0);
  EXPECT_EQ(dos_op_count(), before + 1);
  EXPECT_EQ(contents("r.stu"), "surname\r\n");
  before = dos_op_count();
  EXPECT_EQ(dos_sync_folder("r.stu"), 0);
  EXPECT_EQ(dos_op_count(), before + 1);

  for (int err : {EIO, ENOSPC}) {
    SCOPED_TRACE(err);
    ASSERT_EQ(dos_write_line(&f, "answer"), 0);
    dos_fault_at(dos_op_count() + 1, err);
    EXPECT_EQ(dos_sync(&f), err);
    EXPECT_EQ(dos_write_line(&f, "more"), err);
    EXPECT_EQ(dos_sync(&f), err);
    EXPECT_EQ(dos_close(&f), err);
    EXPECT_EQ(contents("r.stu"), "surname\r\nanswer\r\n");
    dos_fault_reset();
    ASSERT_EQ(dos_delete("r.stu"), 0);
    ASSERT_EQ(dos_create(&f, "r.stu", DOS_EXCLUSIVE), 0);
    ASSERT_EQ(dos_write_line(&f, "surname"), 0);
  }
  ASSERT_EQ(dos_close(&f), 0);
  EXPECT_EQ(dos_sync(&f), EBADF);  // closed

  dos_fault_at(dos_op_count() + 1, EIO);
  EXPECT_EQ(dos_sync_folder("r.stu"), EIO);
  EXPECT_EQ(dos_sync_folder("no-such-folder/r.stu"), ENOENT);
}

// A real write failure (the file-size limit of the process standing in for a
// full disk) keeps the lines that were waiting in the buffer: when room is
// made before the close, the close writes them, whole, and still reports the
// failure.
TEST_F(Faults, AFullDiskLosesNoBufferedLine) {
  const std::string line(200, 'x');
  const int per_buffer = DOS_BUF / int(line.size() + 2);  // whole lines in one buffer
  const rlim_t limit = rlim_t(per_buffer) * (line.size() + 2);
  int status = run_in_child(dir.path.c_str(), [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl;
    if (getrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
    const rlim_t room = rl.rlim_cur;
    rl.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
    DosFile f;
    if (dos_create(&f, "big.txt", DOS_TRUNCATE)) _exit(3);
    int written = 0, err = 0;
    while (!err && written < 3 * per_buffer)
      if (!(err = dos_write_line(&f, line))) ++written;
    rl.rlim_cur = room;
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
    int close_err = dos_close(&f);
    _exit(err == EFBIG && close_err == EFBIG && written == 2 * per_buffer ? 0 : 4);
  });
  EXPECT_EQ(status, 0);
  std::string expect;
  for (int i = 0; i < 2 * per_buffer; ++i) expect += line + "\r\n";
  std::string got = contents("big.txt");
  EXPECT_EQ(got.size(), expect.size());
  EXPECT_TRUE(got == expect);
}

// A disk that takes only part of a write (the file-size limit again, set
// in the middle of a line) leaves whole lines in the file: the part of the
// line that fitted is taken back. Room made before the close lets the
// close write the rest; without it the file stays at its last whole line.
TEST_F(Faults, AShortWriteLeavesNoHalfLine) {
  const std::string line(10, 'a');  // 12 bytes with CR LF
  const std::string huge(3 * DOS_BUF, 'h');
  struct Case {
    const char* what;
    rlim_t limit;
    bool room_before_close;
    int lines;        // written before the flush (or the huge line when 0)
    size_t expect;    // bytes in the file at the end
  } cases[] = {
      {"buffer cut in a line, no room", 100, false, 20, 96},
      {"buffer cut in a line, room before the close", 100, true, 20, 240},
      {"a line larger than the buffer, cut", 5000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink("short.stu");
    int status = run_in_child(dir.path.c_str(), [&] {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl;
      if (getrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
      const rlim_t room = rl.rlim_cur;
      rl.rlim_cur = c.limit;
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
      DosFile f;
      if (dos_create(&f, "short.stu", DOS_EXCLUSIVE)) _exit(3);
      for (int i = 0; i < c.lines; ++i)
        if (dos_write_line(&f, line)) _exit(4);
      int err = c.lines ? dos_flush(&f) : dos_write_line(&f, huge);
      if (err != EFBIG) _exit(5);
      rl.rlim_cur = room;
      if (c.room_before_close && setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
      _exit(dos_close(&f) == EFBIG ? 0 : 6);
    });
    EXPECT_EQ(status, 0);
    std::string got = contents("short.stu");
    EXPECT_EQ(got.size(), c.expect);
    std::string expect;
    for (size_t i = 0; i < c.expect / 12; ++i) expect += line + "\r\n";
    EXPECT_TRUE(got == expect);
  }
}

constexpr int REPLACE_OPS = 6;

TEST_F(Faults, ReplaceCountsItsSteps) {
  ASSERT_EQ(dos_replace("PAROL.AOS", "new"), 0);
  EXPECT_EQ(dos_op_count(), REPLACE_OPS);
  dos_fault_reset();
  ASSERT_EQ(dos_replace_mode("PAROL.AOS", "newer", 0600), 0);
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
    // The temporary file of the killed replacement is gone with it.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"LESSON.ALB"});
  }
}

}  // namespace
