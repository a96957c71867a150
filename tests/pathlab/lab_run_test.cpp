// The lab's main sequence on the headless backend, with a fixed clock so the
// random state is known, answered by an independent model of the exercise.
#include <gtest/gtest.h>

#include "pathlab/lab_text.h"
#include "platform/base/cp866.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_backend.h"
#include "tests/pathlab/lab_test_kit.h"
#include "tests/support/child_run.h"

namespace {

const TimeOfDay kClock{10, 20, 30, 0};

struct LabRun : ::testing::Test {
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str())); }
};

TEST_F(LabRun, WholeRunWithRightAnswersReachesTheResult) {
  Exercise e = exercise_make(3, 2, 3, 3, {0, 4}, {3, 1}, kClock);
  std::vector<int> requests = {0, 4, 8};
  Script s;
  keys_setup(&s, e, requests);
  for (size_t r = 0; r < requests.size(); ++r) keys_request(&s, &e, requests[r]);
  int status = run_lab(dir.path, s, kClock);
  gfx_write_png("/tmp/pathlab_run.png");
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
}

}  // namespace
