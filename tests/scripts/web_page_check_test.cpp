// Configuring the project (what the run command does before building tutor
// and the labs) says nothing of what only tutor-web or its tests need:
// whether xterm.js is fetched is told when tutor-web is built (a warning
// while the file is missing, none once it is there, without a new
// configure), a missing node when its tests run (skipped, with the reason).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"

namespace {

// Runs a shell command line; its standard output and error into *out.
int shell(const std::string& line, std::string* out) {
  out->clear();
  return run_command({"sh", "-c", line + " 2>&1"}, out);
}

TEST(TutorWebPageCheck, ConfigureIsQuietBuildingTutorWebWarnsUntilXtermIsFetched) {
  TempDir tmp;
  const std::string xterm = tmp.file("xterm");  // no lib/xterm.js yet
  std::string out;
  ASSERT_EQ(shell("cmake -S '" + source_path("") + "' -B '" + tmp.file("build") + "' -DXTERM_DIR='" + xterm +
                      "' -DNODE_EXECUTABLE='" + tmp.file("no-node") + "' -DBUILD_BENCH=OFF",
                  &out),
            0)
      << out;
  EXPECT_EQ(out.find("xterm"), std::string::npos) << out;
  EXPECT_EQ(out.find("node not found"), std::string::npos) << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;

  ASSERT_EQ(shell("cd '" + tmp.file("build") + "' && ctest -V -R '^tutor_web_(e2e|lock_engines)$'", &out), 0) << out;
  EXPECT_NE(out.find("tutor_web_e2e ....................***Skipped"), std::string::npos) << out;
  EXPECT_NE(out.find("tutor_web_lock_engines ...........***Skipped"), std::string::npos) << out;
  EXPECT_NE(out.find("node not found: this test of tutor-web cannot run (deps/debian-test-packages.txt lists nodejs)"),
            std::string::npos)
      << out;

  const std::string build = "cmake --build '" + tmp.file("build") + "' --target tutor_web_page_files";
  ASSERT_EQ(shell(build, &out), 0) << out;
  EXPECT_NE(out.find("tutor-web: warning: xterm.js is not fetched yet (" + xterm + "/lib/xterm.js)"), std::string::npos) << out;
  EXPECT_NE(out.find("npm ci --prefix tutor-web"), std::string::npos) << out;

  ASSERT_EQ(shell("mkdir -p '" + xterm + "/lib' && : > '" + xterm + "/lib/xterm.js'", &out), 0) << out;
  ASSERT_EQ(shell(build, &out), 0) << out;
  EXPECT_EQ(out.find("xterm.js"), std::string::npos) << out;
}

}  // namespace
