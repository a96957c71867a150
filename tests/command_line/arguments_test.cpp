// The command line of the real programs, run without a terminal or a
// display: help and version on standard output, usage errors on standard
// error with status 2, a course folder that cannot be entered with status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/build_info.h"
#include "tests/command_line/program_run.h"
#include "tests/support/child_run.h"

namespace {

// The tables and loops below hold pointers to these strings, not copies, so they stay at namespace
// scope and outlive each test. The build must define each macro as a string.
const std::string TUTOR = TUTOR_BINARY, PATHLAB = PATHLAB_BINARY, SCANLAB = SCANLAB_BINARY,
                  TUTOR_COURSE = TUTOR_COURSE_BINARY, TUTOR_WEB = TUTOR_WEB_BINARY;

// A row is written out in braces for status 0 or 1 and made by usage() for status 2. The status
// picks the checks: 2 compares both streams as a whole, the others look for texts in them.
struct ArgCase {
  const char* name;
  // Points at one of the path strings above; its value becomes argv[0] and its last part is the
  // name expected in usage errors.
  const std::string* program;
  std::vector<std::string> args;  // "@missing" and "@file" stand for paths in the test folder
  int status;
  std::vector<std::string> out_has, err_has;  // texts that must be there; empty list: stream empty
  // With status 2: the message after "<program>: "; it and the pointer to
  // --help are the whole of standard error.
  std::string usage_message = "";
};

// The line end is part of the result, so a comparison for equality also rejects a second line or a
// missing newline. For "tutor" it gives the name, the package name in parentheses, the version and
// "\n".
std::string version_line(const char* program) {
  return std::string(program) + " (" + PACKAGE_NAME + ") " + PACKAGE_VERSION + "\n";
}

// "/x/bin/tutor-web" gives "tutor-web". Without a slash rfind returns npos, and npos + 1 wraps to
// 0, so the whole string comes back.
std::string program_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// One usage error: its message, then where to look.
ArgCase usage(const char* name, const std::string* program, std::vector<std::string> args, const char* message) {
  // Both text lists stay empty because the status 2 branch of the loop never reads them; the
  // message alone settles what standard error must be.
  return ArgCase{name, program, std::move(args), 2, {}, {}, message};
}

// Every program reads its command line with the one parser: each kind of
// argument and each usage error, per program, as a person at a shell sees it.
TEST(ProgramArguments, HelpVersionUsageErrorsAndFolders) {
  // Rows are independent, as each runs in a folder of its own, so they can be added or moved
  // freely. Some pairs fix an order of precedence: "--help" followed by "--colour" still prints
  // the help with status 0, while "--help=yes" is itself a usage error.
  const ArgCase cases[] = {
      {"tutor help", &TUTOR, {"--help"}, 0,
       {"Usage: tutor [DIR]\n", "tutor --new-course DIR [--empty] [--password PASSWORD]", "Katalog.alb",
        "PAROL.AOS", "OT<hhmmss>.stu", "GOS.ISP", "Exit status"}, {}},
      {"tutor -h", &TUTOR, {"-h"}, 0, {"Usage: tutor [DIR]\n"}, {}},
      {"tutor help before an error", &TUTOR, {"--help", "--colour"}, 0, {"Usage: tutor [DIR]\n"}, {}},
      {"tutor version", &TUTOR, {"--version"}, 0, {version_line("tutor")}, {}},
      usage("tutor unknown option", &TUTOR, {"--colour"}, "unrecognized option '--colour'"),
      usage("tutor unknown option with a value", &TUTOR, {"--colour=red"}, "unrecognized option '--colour=red'"),
      usage("tutor short option", &TUTOR, {"-x"}, "invalid option -- 'x'"),
      usage("tutor two folders", &TUTOR, {"a", "b"}, "unexpected argument 'b'"),
      usage("tutor --empty alone", &TUTOR, {"--empty"}, "option '--empty' belongs to --new-course"),
      usage("tutor --password alone", &TUTOR, {"--password=x"}, "option '--password' belongs to --new-course"),
      usage("tutor --new-course without folder", &TUTOR, {"--new-course"}, "option '--new-course' requires an argument"),
      usage("tutor --new-course empty", &TUTOR, {"--new-course="}, "option '--new-course' requires a non-empty argument"),
      usage("tutor --password without value", &TUTOR, {"--new-course", "x", "--password"},
            "option '--password' requires an argument"),
      usage("tutor --new-course twice", &TUTOR, {"--new-course=a", "--new-course", "b"},
            "option '--new-course' given more than once"),
      usage("tutor --new-course and a folder", &TUTOR, {"a", "--new-course", "b"}, "--new-course takes no other folder"),
      usage("tutor flag with a value", &TUTOR, {"--new-course", "a", "--empty=yes"}, "option '--empty' doesn't allow an argument"),
      usage("tutor help value", &TUTOR, {"--help=yes"}, "option '--help' doesn't allow an argument"),
      {"tutor missing folder", &TUTOR, {"@missing"}, 1, {}, {"tutor: @missing: No such file or directory\n"}},
      {"tutor folder after --", &TUTOR, {"--", "@missing"}, 1, {}, {"tutor: @missing: No such file or directory\n"}},
      {"tutor file as folder", &TUTOR, {"@file"}, 1, {}, {"tutor: @file: Not a directory\n"}},
      {"pathlab help", &PATHLAB, {"--help"}, 0, {"Usage: pathlab [DIR]\n", "zaklep.bmp", "Exit status"}, {}},
      {"pathlab version", &PATHLAB, {"--version"}, 0, {version_line("pathlab")}, {}},
      usage("pathlab unknown option", &PATHLAB, {"--fast"}, "unrecognized option '--fast'"),
      usage("pathlab version value", &PATHLAB, {"--version=1"}, "option '--version' doesn't allow an argument"),
      usage("pathlab two folders", &PATHLAB, {"a", "b"}, "unexpected argument 'b'"),
      {"pathlab missing folder", &PATHLAB, {"@missing"}, 1, {}, {"pathlab: @missing: No such file or directory\n"}},
      {"pathlab folder after --", &PATHLAB, {"--", "@missing"}, 1, {}, {"pathlab: @missing: No such file or directory\n"}},
      {"scanlab help", &SCANLAB, {"--help"}, 0, {"Usage: scanlab\n", "reads and writes no file", "Exit status"}, {}},
      {"scanlab version", &SCANLAB, {"--version"}, 0, {version_line("scanlab")}, {}},
      usage("scanlab unknown option", &SCANLAB, {"--help-me"}, "unrecognized option '--help-me'"),
      usage("scanlab unknown letter", &SCANLAB, {"-q"}, "invalid option -- 'q'"),
      usage("scanlab takes no folder", &SCANLAB, {"course"}, "unexpected argument 'course'"),
      usage("scanlab takes no folder after --", &SCANLAB, {"--", "--help"}, "unexpected argument '--help'"),
      {"tutor-course help", &TUTOR_COURSE, {"--help"}, 0, {"Usage: tutor-course COMMAND [ARGUMENTS]\n", "See tutor-course(1)"}, {}},
      {"tutor-course help of a command", &TUTOR_COURSE, {"grades", "--help"}, 0, {"Usage: tutor-course COMMAND"}, {}},
      {"tutor-course version", &TUTOR_COURSE, {"--version"}, 0, {version_line("tutor-course")}, {}},
      usage("tutor-course no command", &TUTOR_COURSE, {}, "missing operand COMMAND"),
      usage("tutor-course unknown option", &TUTOR_COURSE, {"--bogus"}, "unrecognized option '--bogus'"),
      usage("tutor-course unknown command", &TUTOR_COURSE, {"frobnicate"}, "unknown command 'frobnicate'"),
      usage("tutor-course unknown option of a command", &TUTOR_COURSE, {"grades", "--bogus"},
            "grades: unrecognized option '--bogus'"),
      usage("tutor-course option of another command", &TUTOR_COURSE, {"answers", "POLE", "--xlsx", "x"},
            "answers: unrecognized option '--xlsx'"),
      usage("tutor-course missing value", &TUTOR_COURSE, {"grades", "--xlsx"}, "grades: option '--xlsx' requires an argument"),
      usage("tutor-course missing value of a letter", &TUTOR_COURSE, {"import", "a.txt", "-o"},
            "import: option requires an argument -- 'o'"),
      usage("tutor-course empty value", &TUTOR_COURSE, {"grades", "--xlsx="}, "grades: option '--xlsx' requires a non-empty argument"),
      usage("tutor-course value twice", &TUTOR_COURSE, {"report", "-o", "a.html", "--output=b.html"},
            "report: option '--output' given more than once"),
      usage("tutor-course flag with a value", &TUTOR_COURSE, {"grades", "--csv=yes"}, "grades: option '--csv' doesn't allow an argument"),
      usage("tutor-course missing operand", &TUTOR_COURSE, {"import"}, "import: missing operand FILE.txt"),
      usage("tutor-course extra operand", &TUTOR_COURSE, {"grades", "a", "--csv", "b"}, "grades: unexpected argument 'b'"),
      {"tutor-course operand after --", &TUTOR_COURSE, {"export", "--", "--csv"}, 1, {},
       {"tutor-course: --csv: No such file or directory\n"}},
      // tutor-web is only ever given a missing folder here: with one it serves.
      {"tutor-web help", &TUTOR_WEB, {"--help"}, 0, {"Usage: tutor-web [OPTION]... DIR\n", "--trusted-proxy ADDR"}, {}},
      {"tutor-web help before a bad value", &TUTOR_WEB, {"-h", "--listen=x"}, 0, {"Usage: tutor-web"}, {}},
      {"tutor-web version", &TUTOR_WEB, {"--version"}, 0, {version_line("tutor-web")}, {}},
      usage("tutor-web unknown option", &TUTOR_WEB, {"--bogus", "d"}, "unrecognized option '--bogus'"),
      usage("tutor-web missing folder operand", &TUTOR_WEB, {"--allow-root"}, "missing operand DIR"),
      usage("tutor-web missing value", &TUTOR_WEB, {"d", "--listen"}, "option '--listen' requires an argument"),
      usage("tutor-web value twice", &TUTOR_WEB, {"--max-sessions=3", "--max-sessions", "4", "d"},
            "option '--max-sessions' given more than once"),
      usage("tutor-web flag with a value", &TUTOR_WEB, {"--allow-root=1", "d"},
            "option '--allow-root' doesn't allow an argument"),
      usage("tutor-web two folders", &TUTOR_WEB, {"a", "b"}, "unexpected argument 'b'"),
      usage("tutor-web bad value", &TUTOR_WEB, {"--max-per-peer=0", "d"},
            "--max-per-peer wants a whole number from 1 to 10000, not \"0\""),
      {"tutor-web repeated origins and a folder after --", &TUTOR_WEB,
       {"--allow-origin=http://a", "--allow-origin", "https://b", "--allow-root", "--", "@missing"}, 1, {},
       {"tutor-web: @missing: No such file or directory\n"}},
  };
  // One failed row does not stop the others, since the checks on the program's output are EXPECT;
  // that is why each message carries the row's name.
  for (const ArgCase& c : cases) {
    TempDir dir;
    // This is the target of "@file": it exists but is no folder, which tells "Not a directory"
    // apart from "No such file or directory". The name behind "@missing" is never created.
    ASSERT_TRUE(dir.write_file("plain.txt", "x"));
    // Used on the arguments and on the expected texts alike, so a message that quotes the path can
    // be written in the table before the temporary folder exists.
    auto expand = [&](std::string s) {
      for (auto [mark, path] : {std::pair{"@missing", dir.file("no-such-folder")}, std::pair{"@file", dir.file("plain.txt")}}) {
        // In "tutor: @missing: No such file or directory" the mark is found at 7 and its 8
        // characters give way to the path. The search starts again from the front each time, so a
        // path that held the mark itself would keep this loop running for ever.
        for (size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, std::string(mark).size(), path);
      }
      return s;
    };
    // The program is started by its full path, yet its messages are expected to begin with the
    // short name only.
    std::vector<std::string> argv = {*c.program};
    for (const std::string& a : c.args) argv.push_back(expand(a));
    // The temporary folder is also the working folder, so relative names in the rows, such as "a"
    // or "x", would resolve inside it and not in the source tree.
    ProgramRun r = run_program(argv, dir.path);
    EXPECT_EQ(r.status, c.status) << c.name << "\nout: " << r.out << "\nerr: " << r.err;
    // A usage error is compared in full. The row "tutor two folders" wants "tutor: unexpected
    // argument 'b'", a newline, "Try 'tutor --help' for more information." and a newline, with
    // standard output empty. The continue is needed: the row's empty err_has would otherwise
    // demand a silent standard error below.
    if (c.status == 2) {
      std::string name = program_name(*c.program);
      EXPECT_EQ(r.err, name + ": " + c.usage_message + "\nTry '" + name + " --help' for more information.\n") << c.name;
      EXPECT_EQ(r.out, "") << c.name;
      continue;
    }
    // An empty list is a claim that the stream is silent, not a lack of interest in it. A row that
    // expects output must therefore name at least one text.
    if (c.out_has.empty()) {
      EXPECT_EQ(r.out, "") << c.name;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    }
    // These are substring checks, so a help row lists only a few marks of the text and survives
    // rewording elsewhere. Each text is looked for on its own; their order is not checked.
    for (const std::string& t : c.out_has) EXPECT_NE(r.out.find(expand(t)), std::string::npos) << c.name << ": " << t;
    for (const std::string& t : c.err_has) EXPECT_NE(r.err.find(expand(t)), std::string::npos) << c.name << ": " << t;
    // A failure to enter the folder is one line.
    if (c.status == 1) {
      // The first newline must also be the last character. With an empty stream both sides would
      // be npos and compare equal, so a status 1 row has to name its message in err_has to prove
      // that something was printed.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
    }
  }
}

// --version is that one line and nothing else.
TEST(ProgramArguments, VersionIsTheWholeOutput) {
  // The short names are spelled out here, not cut from the paths, so a renamed binary would not
  // change what is expected to be printed.
  for (auto [program, name] : {std::pair{&TUTOR, "tutor"}, std::pair{&PATHLAB, "pathlab"}, std::pair{&SCANLAB, "scanlab"},
                               std::pair{&TUTOR_COURSE, "tutor-course"}, std::pair{&TUTOR_WEB, "tutor-web"}}) {
    TempDir dir;
    ProgramRun r = run_program({*program, "--version"}, dir.path);
    EXPECT_EQ(r.status, 0) << name;
    // Equality, where the table above only searches: a further line before or after the version
    // fails here.
    EXPECT_EQ(r.out, version_line(name));
  }
}

// Every program's --help fits a terminal of 80 columns.
TEST(ProgramArguments, HelpFits80Columns) {
  // A new program has to be added to this list as well as to the table and the version test;
  // nothing ties the three together.
  for (const std::string* program : {&TUTOR, &PATHLAB, &SCANLAB, &TUTOR_COURSE, &TUTOR_WEB}) {
    TempDir dir;
    ProgramRun r = run_program({*program, "--help"}, dir.path);
    EXPECT_EQ(r.status, 0) << *program;
    // Guards the loop below, which would pass without checking anything if the help were empty.
    EXPECT_GT(r.out.size(), 200u) << *program;
    // Walks the text line by line, with end on the newline and the next start just past it. A last
    // line without a newline ends at the size of the text, and start then moves beyond it, which
    // stops the loop.
    for (size_t start = 0, end; start < r.out.size(); start = end + 1) {
      end = r.out.find('\n', start);
      if (end == std::string::npos) end = r.out.size();
      size_t columns = 0;
      // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
      // such as D0 94 adds 1, not 2. It takes each code point as one column, which would not hold
      // for wide or combining characters.
      for (size_t i = start; i < end; ++i) columns += (static_cast<unsigned char>(r.out[i]) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << program_name(*program) << ": " << r.out.substr(start, end - start);
    }
  }
}

// A folder given to tutor is where it looks for its files: past the folder,
// the start fails only for want of a terminal (not for the folder).
TEST(ProgramArguments, TutorEntersTheFolderBeforeTheScreen) {
  TempDir dir;
  // Works on a copy of the sample course, so the run cannot alter the one in the source tree.
  ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
  // Starting in "/" leaves the argument as the only way to the course; from inside the folder, a
  // program that ignored its argument could pass too.
  ProgramRun r = run_program({TUTOR, dir.path}, "/");
  EXPECT_EQ(r.status, 1);
  // Status 1 is also what a bad folder gives, so the text has to tell the two apart: a folder
  // failure names the path, and this one must speak of the terminal instead.
  EXPECT_EQ(r.err.find(dir.path), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
}

}  // namespace
