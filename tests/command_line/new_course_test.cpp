// "tutor --new-course DIR" with the real binary: a copy of the sample
// course, an empty course with its password given or typed twice on a
// terminal, and the folders and passwords it refuses, leaving nothing made.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/command_line/program_run.h"
#include "tests/support/child_run.h"
#include "tutor/files/password_file.h"
#include "tutor/files/catalogue.h"

namespace {

// Also the text looked for in the output of a copied course, where the advice on starting tutor is
// expected to repeat the path it was run by.
const std::string TUTOR = TUTOR_BINARY;

// Keeps the permission, set-id and sticky bits and drops the file type. A missing file gives -1,
// and -1 & 077 is 63, so the owner-only checks below fail for it and do not pass by accident.
int mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The result is in CP866 bytes, so callers convert their expected text before comparing. A file
// that does not parse marks the test as failed but still returns.
std::string stored_password(const std::string& path) {
  std::string pw;
  EXPECT_EQ(password_parse(file_bytes(path), &pw), PASSWORD_OK) << path;
  return pw;
}

// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& path) {
  // A folder that cannot be opened gives an empty list, the same as an empty folder; hidden files
  // are listed, only "." and ".." are left out.
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, and the callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a CP866 text with CR LF line ends.
std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    // "a\r\nb\r\n" gives "a" and "b" with no empty line after them. Text after the last CR LF
    // counts as a line too: end becomes the size and the next step leaves the loop. A lone LF does
    // not split.
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(NewCourse, CopiesTheSampleCourse) {
  TempDir home;
  std::string kurs = home.file("kurs");
  ProgramRun r = run_program({TUTOR, "--new-course", kurs}, home.path);
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir sample;
  ASSERT_TRUE(sample.copy_files_from(source_path("course").c_str()));
  std::vector<std::string> names = sample.list();
  // An empty sample would make the comparisons below agree on nothing, so it stops the test.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(folder_names(kurs), names);
  for (const std::string& n : names)
    EXPECT_EQ(file_bytes(kurs + "/" + n), file_bytes(sample.file(n))) << n;
  // Masks the group and other bits: 0600 passes, 0640 leaves 040 and fails.
  EXPECT_EQ(mode_of(kurs + "/PAROL.AOS") & 077, 0) << "the password file is for its owner only";
  EXPECT_NE(r.out.find(kurs), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(TUTOR + " " + kurs), std::string::npos) << "how to start tutor there: " << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(NewCourse, SampleCourseWithItsOwnPassword) {
  TempDir home;
  ASSERT_EQ(mkdir(home.file("kurs").c_str(), 0755), 0);  // an empty folder is taken
  // Takes the "--new-course=DIR" spelling, where the test above passes the folder as a separate
  // argument. The password has five characters but more than six bytes in UTF-8, so it is accepted
  // only if the limit of 6 is not counted in UTF-8 bytes.
  ProgramRun r = run_program({TUTOR, "--new-course=" + home.file("kurs"), "--password", "tайна"}, home.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored_password(home.file("kurs/PAROL.AOS")), std::string(cp866("tайна")));
  EXPECT_TRUE(home.exists("kurs/POLE.alb"));
}

TEST(NewCourse, EmptyCourseWithAGivenPassword) {
  // A mix of Cyrillic and a digit, the empty password, which is allowed when given outright, and
  // six letters, the longest taken; seven are refused in the last test.
  struct Case {
    const char* password;
  } cases[] = {{"Пар1"}, {""}, {"abcdef"}};
  for (const Case& c : cases) {
    TempDir home;
    std::string kurs = home.file("new");
    ProgramRun r = run_program({TUTOR, "--new-course", kurs, "--empty", "--password", c.password}, home.path);
    ASSERT_EQ(r.status, 0) << c.password << ": " << r.err;
    EXPECT_EQ(folder_names(kurs), std::vector<std::string>({"Katalog.alb", "PAROL.AOS"}));
    EXPECT_EQ(stored_password(kurs + "/PAROL.AOS"), utf8_to_cp866(c.password)) << c.password;
    EXPECT_EQ(mode_of(kurs + "/PAROL.AOS") & 077, 0);
    // One page: its header, its title, no topic line after them.
    std::vector<std::string> lines = dos_lines(file_bytes(kurs + "/Katalog.alb"));
    size_t header = 0;
    while (header < lines.size() && !catalogue_is_header(lines[header])) ++header;
    // With the header at 0 and the title at 1 there are 2 lines. If no header is found, header
    // equals the size and this stops the test before lines[header + 1] is read out of range.
    ASSERT_EQ(header + 2, lines.size()) << "a page header, a title and nothing else";
    EXPECT_FALSE(lines[header + 1].empty());
    EXPECT_NE(r.out.find("tutor " + kurs), std::string::npos) << r.out;
  }
}

TEST(NewCourse, PasswordTypedTwiceOnTheTerminalWithoutEcho) {
  TempDir home;
  std::string kurs = home.file("kurs");
  PtyProgram p;
  ASSERT_TRUE(p.start({TUTOR, "--new-course", kurs, "--empty"}, home.path, program_env("xterm-256color")));
  // Each answer is typed once its prompt is there (typing ahead is dropped).
  size_t mark = 0;  // what came before the last answer typed
  // Searching from mark matters because the prompts repeat: from the start of the output, the
  // second "Password: " would match the first one and the answer would be typed too early. A
  // failed ASSERT here leaves only the lambda, not the test.
  auto answer = [&](const char* prompt, const char* typed) {
    ASSERT_TRUE(p.read_until(prompt, mark)) << p.out;
    mark = p.out.find(prompt, mark) + std::string(prompt).size();
    p.type(typed);
  };
  answer("Password: ", "abc\n");
  answer("Password again: ", "abd\n");  // differs: asked again
  // Types nothing; it waits for the message and moves mark past it, so the next "Password: " must
  // be a new prompt.
  answer("differ", "");
  size_t again = mark;
  answer("Password: ", "Пр\n");
  answer("Password again: ", "Пр\n");
  ASSERT_TRUE(p.read_until("Start tutor there", again)) << p.out;
  EXPECT_EQ(p.wait(), 0);
  // Whatever the terminal echoes lands in p.out with the program's own output, so a password found
  // there was shown on the screen.
  EXPECT_EQ(p.out.find("abc"), std::string::npos) << "echoed: " << p.out;
  EXPECT_EQ(p.out.find("Пр", again), std::string::npos) << "echoed: " << p.out;
  EXPECT_EQ(stored_password(kurs + "/PAROL.AOS"), std::string(cp866("Пр")));
}

TEST(NewCourse, RefusesAndLeavesNothingMade) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // after --new-course <folder>
    const char* prepare;             // "full", "hidden": a folder with a file, a hidden one; "file": a plain
                                     // file; "": nothing
    const char* err_has;
  } cases[] = {
      {"folder not empty", {}, "full", "not empty"},
      {"folder with a hidden file only", {}, "hidden", "not empty"},
      {"a file of that name", {}, "file", "not a folder"},
      {"password too long", {"--empty", "--password", "abcdefg"}, "", "longer than 6"},
      {"password without a CP866 code", {"--empty", "--password", "a€"}, "", "cannot take"},
      {"no terminal for the password", {"--empty"}, "", "--password"},
      {"parent folder missing", {"--empty", "--password", "x"}, "deep", "No such file or directory"},
  };
  // Each row must fail with status 1, not 2: the command line is well formed and the refusal comes
  // from the folder, the password or the lack of a terminal.
  for (const Case& c : cases) {
    TempDir home;
    // For "deep" the parent "no" is never made, so the target's own folder cannot be created in
    // one step.
    std::string target = home.file(std::string(c.prepare) == "deep" ? "no/kurs" : "kurs");
    if (std::string(c.prepare) == "full") {
      ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
      ASSERT_TRUE(home.write_file("kurs/OT093015.stu", "a student's run"));
    } else if (std::string(c.prepare) == "hidden") {
      ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
      ASSERT_TRUE(home.write_file("kurs/.notes", "the teacher's"));
    } else if (std::string(c.prepare) == "file") {
      ASSERT_TRUE(home.write_file("kurs", "notes"));
    }
    // Taken after the preparation and before the run, so the later comparison shows only what
    // tutor itself added or removed.
    std::vector<std::string> before = home.list();
    std::vector<std::string> argv = {TUTOR, "--new-course", target};
    argv.insert(argv.end(), c.extra.begin(), c.extra.end());
    ProgramRun r = run_program(argv, home.path);
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.name << ": " << r.err;
    // rfind with position 0 tests for a prefix: the message must begin with the program's name.
    EXPECT_EQ(r.err.rfind("tutor: ", 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(home.list(), before) << c.name;
    // Looks inside the refused folder as well: the student's file keeps its bytes and no catalogue
    // was put beside it.
    if (std::string(c.prepare) == "full") {
      EXPECT_EQ(file_bytes(home.file("kurs/OT093015.stu")), "a student's run");
      EXPECT_FALSE(home.exists("kurs/Katalog.alb")) << c.name;
    }
  }
}

}  // namespace
