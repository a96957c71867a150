// The command line of the three real programs, run without a terminal or a
// display: help and version on standard output, usage errors on standard
// error with status 2, a course folder that cannot be entered with status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/build_info.h"
#include "tests/command_line/program_run.h"
#include "tests/support/child_run.h"

namespace {

const std::string TUTOR = TUTOR_BINARY, PATHLAB = PATHLAB_BINARY, SCANLAB = SCANLAB_BINARY;

struct ArgCase {
  const char* name;
  const std::string* program;
  std::vector<std::string> args;  // "@missing" and "@file" stand for paths in the test folder
  int status;
  std::vector<std::string> out_has, err_has;  // texts that must be there; empty list: stream empty
};

std::string version_line(const char* program) {
  return std::string(program) + " (" + PACKAGE_NAME + ") " + PACKAGE_VERSION + "\n";
}

TEST(ProgramArguments, HelpVersionUsageErrorsAndFolders) {
  const ArgCase cases[] = {
      {"tutor help", &TUTOR, {"--help"}, 0,
       {"Usage: tutor [DIR]\n", "tutor --new-course DIR [--empty] [--password PASSWORD]", "Katalog.alb",
        "PAROL.AOS", "OT<hhmmss>.stu", "GOS.ISP", "Exit status"}, {}},
      {"tutor version", &TUTOR, {"--version"}, 0, {version_line("tutor")}, {}},
      {"tutor unknown option", &TUTOR, {"--colour"}, 2, {},
       {"tutor: unrecognized option '--colour'\n", "Usage: tutor [DIR]\n", "tutor --help"}},
      {"tutor short option", &TUTOR, {"-x"}, 2, {}, {"tutor: unrecognized option '-x'\n", "Usage: tutor"}},
      {"tutor two folders", &TUTOR, {"a", "b"}, 2, {}, {"tutor: unexpected argument 'b'\n", "Usage: tutor"}},
      {"tutor --empty alone", &TUTOR, {"--empty"}, 2, {}, {"--empty", "Usage: tutor"}},
      {"tutor --new-course without folder", &TUTOR, {"--new-course"}, 2, {}, {"needs a folder", "Usage: tutor"}},
      {"tutor help value", &TUTOR, {"--help=yes"}, 2, {}, {"takes no value", "Usage: tutor"}},
      {"tutor missing folder", &TUTOR, {"@missing"}, 1, {}, {"tutor: @missing: No such file or directory\n"}},
      {"tutor file as folder", &TUTOR, {"@file"}, 1, {}, {"tutor: @file: Not a directory\n"}},
      {"pathlab help", &PATHLAB, {"--help"}, 0, {"Usage: pathlab [DIR]\n", "zaklep.bmp", "Exit status"}, {}},
      {"pathlab version", &PATHLAB, {"--version"}, 0, {version_line("pathlab")}, {}},
      {"pathlab unknown option", &PATHLAB, {"--fast"}, 2, {},
       {"pathlab: unrecognized option '--fast'\n", "Usage: pathlab [DIR]\n"}},
      {"pathlab two folders", &PATHLAB, {"a", "b"}, 2, {}, {"pathlab: unexpected argument 'b'\n"}},
      {"pathlab missing folder", &PATHLAB, {"@missing"}, 1, {}, {"pathlab: @missing: No such file or directory\n"}},
      {"scanlab help", &SCANLAB, {"--help"}, 0, {"Usage: scanlab\n", "reads and writes no file", "Exit status"}, {}},
      {"scanlab version", &SCANLAB, {"--version"}, 0, {version_line("scanlab")}, {}},
      {"scanlab unknown option", &SCANLAB, {"--help-me"}, 2, {},
       {"scanlab: unrecognized option '--help-me'\n", "Usage: scanlab\n"}},
      {"scanlab takes no folder", &SCANLAB, {"course"}, 2, {}, {"scanlab: unexpected argument 'course'\n"}},
  };
  for (const ArgCase& c : cases) {
    TempDir dir;
    ASSERT_TRUE(dir.write_file("plain.txt", "x"));
    auto expand = [&](std::string s) {
      for (auto [mark, path] : {std::pair{"@missing", dir.file("no-such-folder")}, std::pair{"@file", dir.file("plain.txt")}}) {
        for (size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, std::string(mark).size(), path);
      }
      return s;
    };
    std::vector<std::string> argv = {*c.program};
    for (const std::string& a : c.args) argv.push_back(expand(a));
    ProgramRun r = run_program(argv, dir.path);
    EXPECT_EQ(r.status, c.status) << c.name << "\nout: " << r.out << "\nerr: " << r.err;
    if (c.out_has.empty()) {
      EXPECT_EQ(r.out, "") << c.name;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    }
    for (const std::string& t : c.out_has) EXPECT_NE(r.out.find(expand(t)), std::string::npos) << c.name << ": " << t;
    for (const std::string& t : c.err_has) EXPECT_NE(r.err.find(expand(t)), std::string::npos) << c.name << ": " << t;
    // A failure to enter the folder is one line.
    if (c.status == 1) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
    }
  }
}

// --version is that one line and nothing else.
TEST(ProgramArguments, VersionIsTheWholeOutput) {
  for (auto [program, name] : {std::pair{&TUTOR, "tutor"}, std::pair{&PATHLAB, "pathlab"}, std::pair{&SCANLAB, "scanlab"}}) {
    TempDir dir;
    ProgramRun r = run_program({*program, "--version"}, dir.path);
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.out, version_line(name));
  }
}

// A folder given to tutor is where it looks for its files: past the folder,
// the start fails only for want of a terminal (not for the folder).
TEST(ProgramArguments, TutorEntersTheFolderBeforeTheScreen) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  ProgramRun r = run_program({TUTOR, dir.path}, "/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find(dir.path), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
}

}  // namespace
