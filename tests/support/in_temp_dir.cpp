/*
 * Moves the process into the test's temporary folder and back, clearing injected faults on both
 * sides and the clock override afterwards, so one test's settings do not reach the next.
 */
#include "tests/support/in_temp_dir.h"

#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/dosfile.h"

void InTempDir::SetUp() {
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  old_cwd = buf;
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  dos_fault_reset();
}

void InTempDir::TearDown() {
  dos_fault_reset();
  clock_override(nullptr);
  ASSERT_EQ(chdir(old_cwd.c_str()), 0);
}

std::string InTempDir::contents(const char* name) {
  std::string s;
  EXPECT_TRUE(dir.read_file(name, &s)) << name;
  return s;
}
