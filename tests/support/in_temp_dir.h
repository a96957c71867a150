// A test fixture whose tests run inside a temporary folder of their own, as
// the programs run inside the course folder: the current folder is changed
// for the test and put back after it, and the file layer's fault injection
// and the clock start clean.
//
//   class ResultsFolder : public InTempDir {};
//   TEST_F(ResultsFolder, ...) { dir.write_file("Katalog.alb", ...); ... }
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"

class InTempDir : public ::testing::Test {
 protected:
  TempDir dir;
  std::string old_cwd;

  void SetUp() override;
  void TearDown() override;
  // The bytes of a file of the folder (a failed check when it cannot be read).
  std::string contents(const char* name);
};
