// A fixture whose test runs inside its own temporary folder, as the
// programs run inside the course folder.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/dosfile.h"
#include "tests/support/child_run.h"

class DosFolder : public ::testing::Test {
 protected:
  TempDir dir;
  std::string old_cwd;

  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd = buf;
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    dos_fault_reset();
  }
  void TearDown() override {
    dos_fault_reset();
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
  }

  std::string contents(const char* name) {
    std::string s;
    EXPECT_TRUE(dir.read_file(name, &s)) << name;
    return s;
  }
};

// Open descriptors of this process, to show that no failure leaves one open.
inline int open_fd_count() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}
