// The file layer in a folder that many programs share: names that are not
// regular files, the locks of runs under way, stale temporary files of
// killed replacements, and the group of a replaced file.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "tests/platform_base/dos_fixture.h"

namespace {

using Shared = DosFolder;

// A child that holds dos_lock on `name` (created when missing) until it is
// killed. Returns its pid once the lock is in place, or -1.
pid_t hold_lock(const char* name) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    DosFile f;
    char ok = dos_create(&f, name, DOS_APPEND) == 0 && dos_lock(&f) == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 'n';
  if (pid < 0 || read(ready[0], &ok, 1) != 1 || ok != 'y') {
    if (pid > 0) kill_child(pid);
    pid = -1;
  }
  close(ready[0]);
  return pid;
}

// Every kind of name that is not a regular file fails to open for reading
// and for writing, at once: none may block (a FIFO) or read for ever
// (/dev/zero). The checks run in a child, so a hang fails the test.
TEST_F(Shared, NamesThatAreNotRegularFilesFailToOpen) {
  ASSERT_EQ(mkfifo(dir.file("Katalog.alb").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("PAROL.AOS").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.file("NULL.ALB").c_str()), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = dir.file("SOCK.STU");
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_TRUE(dir.write_file("real.alb", "line\r\n"));

  std::string report;
  int status = run_in_child(dir.path.c_str(), [] {
    const char* names[] = {"katalog.alb", "parol.aos", "null.alb", "sock.stu"};
    int bad = 0;
    for (const char* n : names) {
      DosFile f;
      if (dos_open_read(&f, n) != DOS_NOT_A_FILE || dos_is_open(&f)) bad |= 1;
      for (DosCreateMode m : {DOS_TRUNCATE, DOS_APPEND})
        if (dos_create(&f, n, m) != DOS_NOT_A_FILE || dos_is_open(&f)) bad |= 2;
      if (dos_is_locked(n)) bad |= 4;
    }
    DosFile f;  // a regular file still reads as before, blocking reads and all
    std::string line;
    if (dos_open_read(&f, "REAL.ALB") || !dos_read_line(&f, &line) || line != "line" || dos_close(&f)) bad |= 8;
    _exit(bad);
  }, &report, 10);
  close(sock);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(contents("real.alb"), "line\r\n");
}

// The lock of a file being written is seen by any other open of it, in
// another process or in this one, and ends with the close or with the
// writer's death.
TEST_F(Shared, ALockIsSeenUntilTheWriterClosesOrDies) {
  EXPECT_FALSE(dos_is_locked("none.stu"));
  DosFile a;
  ASSERT_EQ(dos_create(&a, "OT100000.stu", DOS_EXCLUSIVE), 0);
  EXPECT_FALSE(dos_is_locked("OT100000.stu"));
  ASSERT_EQ(dos_lock(&a), 0);
  EXPECT_TRUE(dos_is_locked("ot100000.STU"));
  DosFile b;
  ASSERT_EQ(dos_create(&b, "OT100000.stu", DOS_APPEND), 0);
  EXPECT_EQ(dos_lock(&b), EAGAIN);
  ASSERT_EQ(dos_close(&b), 0);
  EXPECT_TRUE(dos_is_locked("OT100000.stu"));  // closing another open of it keeps the lock
  // The lock never keeps others from the data.
  ASSERT_EQ(dos_write_line(&a, "Surname"), 0);
  ASSERT_EQ(dos_flush(&a), 0);
  EXPECT_EQ(contents("OT100000.stu"), "Surname\r\n");
  ASSERT_EQ(dos_close(&a), 0);
  EXPECT_FALSE(dos_is_locked("OT100000.stu"));

  pid_t holder = hold_lock("OT100001.stu");
  ASSERT_GT(holder, 0);
  EXPECT_TRUE(dos_is_locked("OT100001.stu"));
  kill_child(holder);
  EXPECT_FALSE(dos_is_locked("OT100001.stu"));
}

// A pid that no process has: a child's, after it has been reaped.
long dead_pid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int st;
  waitpid(pid, &st, 0);
  return long(pid);
}

// The next replacement of a file clears the temporary files of that file
// that no live writer holds, and nothing else.
TEST_F(Shared, ReplaceClearsStaleTemporaryFilesOfThatFileOnly) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", "old\r\n"));
  const std::string dead = std::to_string(dead_pid());
  const std::string mine = std::to_string(long(getpid()));
  const std::string stale[] = {
      ".PAROL.AOS." + dead + ".123.tmp",
      ".PAROL.AOS." + mine + ".77.tmp",  // a live pid, but no lock: left by a crash
  };
  for (const std::string& n : stale) ASSERT_TRUE(dir.write_file(n, "secret\r\n"));
  const std::string live = ".PAROL.AOS." + dead + ".5.tmp";
  pid_t holder = hold_lock(live.c_str());
  ASSERT_GT(holder, 0);
  const std::string others[] = {
      ".LESSON.ALB." + dead + ".1.tmp",  // another file's
      ".PAROL.AOS.notes",                // not a temporary file
      ".PAROL.AOS." + dead + ".x.tmp",
  };
  for (const std::string& n : others) ASSERT_TRUE(dir.write_file(n, "keep\r\n"));

  ASSERT_EQ(dos_replace("parol.aos", "new\r\n"), 0);
  EXPECT_EQ(contents("PAROL.AOS"), "new\r\n");
  for (const std::string& n : stale) EXPECT_FALSE(dir.exists(n)) << n;
  EXPECT_TRUE(dir.exists(live));
  for (const std::string& n : others) EXPECT_TRUE(dir.exists(n)) << n;
  EXPECT_EQ(dos_list("*.*"), std::vector<std::string>{"PAROL.AOS"});

  kill_child(holder);  // its writer is gone: the next replacement clears it
  ASSERT_EQ(dos_replace_mode("PAROL.AOS", "newer\r\n", 0600), 0);
  EXPECT_FALSE(dir.exists(live));
}

// A replaced file keeps its group as well as its mode, so a lesson of the
// course group stays the group's whoever rewrites it. Setting another
// group than one's own takes root here.
TEST_F(Shared, ReplaceKeepsTheGroupOfTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file a group of its own";
  const gid_t course_group = 61000;
  ASSERT_TRUE(dir.write_file("LESSON.ALB", "old\r\n"));
  ASSERT_EQ(chown(dir.file("LESSON.ALB").c_str(), uid_t(-1), course_group), 0);
  ASSERT_EQ(chmod(dir.file("LESSON.ALB").c_str(), 0640), 0);
  ASSERT_EQ(dos_replace("lesson.alb", "new\r\n"), 0);
  struct stat st;
  ASSERT_EQ(stat(dir.file("LESSON.ALB").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, course_group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(contents("LESSON.ALB"), "new\r\n");
}

}  // namespace
