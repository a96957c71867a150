// The password file: encoding, reading, and the atomic rewrite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/dosfile.h"
#include "tests/support/child_run.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/in_temp_dir.h"
#include "tutor/files/number_text.h"
#include "tutor/files/password_file.h"

namespace {

TEST(PasswordEncoding, EveryCodeRoundTripsAndNoneEncodesToZero) {
  for (int x = 0; x < 256; ++x) {
    int v = password_encode(static_cast<unsigned char>(x));
    EXPECT_NE(v, 0);
    EXPECT_LE(v, 32767);
    unsigned char back = 0;
    ASSERT_TRUE(password_decode(v, &back));
    EXPECT_EQ(back, x);
  }
  // Values off the grid round to the nearest code; codes outside 0-255 fail.
  unsigned char code;
  EXPECT_TRUE(password_decode(password_encode(65) + 40, &code));
  EXPECT_EQ(code, 65);
  EXPECT_FALSE(password_decode(password_encode(255) + PASSWORD_MULTIPLIER, &code));
  EXPECT_FALSE(password_decode(-5000, &code));
}

std::string encoded(std::string_view pw) { return password_file_text(pw); }

TEST(PasswordParse, FileLayoutIsOneNumberALineInTheNumericForm) {
  std::string text = encoded("ab");
  std::string want = number_text(password_encode('a')) + "\r\n" + number_text(password_encode('b')) + "\r\n";
  EXPECT_EQ(text, want);
  std::string pw;
  EXPECT_EQ(password_parse(text, &pw), PASSWORD_OK);
  EXPECT_EQ(pw, "ab");
}

struct ParseCase {
  const char* what;
  std::string text;
  PasswordStatus status;
  std::string password;
};

TEST(PasswordParse, Cases) {
  const std::string a = std::to_string(password_encode('a'));
  const std::string b = std::to_string(password_encode('b'));
  const ParseCase cases[] = {
      {"empty file", "", PASSWORD_OK, ""},
      {"seven numbers: the first six", encoded("abcdefg"), PASSWORD_OK, "abcdef"},
      {"a 0 ends the password", a + "\r\n0\r\n" + b + "\r\n", PASSWORD_OK, "a"},
      {"0 first", "0\r\n" + a + "\r\n", PASSWORD_OK, ""},
      {"commas and blanks separate", " " + a + " ," + b, PASSWORD_OK, "ab"},
      {"last line without CR LF", a + "\r\n" + b, PASSWORD_OK, "ab"},
      {"byte 1Ah ends the file", a + "\r\n\x1a" + b + "\r\n", PASSWORD_OK, "a"},
      {"not a number", a + "\r\nxyz\r\n", PASSWORD_UNDECODABLE, ""},
      {"above code 255", a + "\r\n30000\r\n", PASSWORD_UNDECODABLE, ""},
      {"below code 0", "-900\r\n", PASSWORD_UNDECODABLE, ""},
      {"garbage after a 0 is never decoded", a + "\r\n0\r\nxyz\r\n", PASSWORD_OK, "a"},
      {"garbage after the sixth is never read", encoded("abcdef") + "xyz\r\n", PASSWORD_OK, "abcdef"},
  };
  for (const ParseCase& c : cases) {
    std::string pw = "stale";
    PasswordStatus st = password_parse(c.text, &pw);
    EXPECT_EQ(st, c.status) << c.what;
    if (c.status == PASSWORD_OK) {
      EXPECT_EQ(pw, c.password) << c.what;
    }
  }
}

TEST(PasswordParse, BundledFileHoldsThePasswordOfTheCourse) {
  TempDir d;
  ASSERT_TRUE(d.copy_files_from(source_path("course").c_str()));
  std::string text, pw;
  ASSERT_TRUE(d.read_file("PAROL.AOS", &text));
  EXPECT_EQ(password_parse(text, &pw), PASSWORD_OK);
  EXPECT_EQ(pw, "prepod");
  EXPECT_EQ(text, password_file_text("prepod"));  // CR LF lines of our encoder
}

class PasswordFolder : public InTempDir {};

TEST_F(PasswordFolder, MissingAndUnreadableFilesAreRefused) {
  std::string pw;
  EXPECT_EQ(password_read(&pw), PASSWORD_MISSING);
  ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("abc")));
  dos_fault_at(2, EIO);  // the first line read fails
  EXPECT_EQ(password_read(&pw), PASSWORD_UNREADABLE);
  dos_fault_reset();
  EXPECT_EQ(password_read(&pw), PASSWORD_OK);
  EXPECT_EQ(pw, "abc");
}

TEST_F(PasswordFolder, LowerCaseNameOfTheFileIsFound) {
  ASSERT_TRUE(dir.write_file("parol.aos", password_file_text("xy")));
  std::string pw;
  EXPECT_EQ(password_read(&pw), PASSWORD_OK);
  EXPECT_EQ(pw, "xy");
}

TEST_F(PasswordFolder, NewPasswordIsOwnerOnly) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text("old")));
  ASSERT_EQ(chmod("PAROL.AOS", 0644), 0);  // as the course is delivered
  ASSERT_EQ(password_write("new"), 0);
  struct stat st;
  ASSERT_EQ(stat("PAROL.AOS", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string pw;
  EXPECT_EQ(password_read(&pw), PASSWORD_OK);
  EXPECT_EQ(pw, "new");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"PAROL.AOS"});
}

// Every operation of the rewrite made to fail, then a crash at each: the
// file holds the old password or the new one, whole, and a reported success
// always means the new one. Each sweep goes on until the rewrite runs to its
// end.
TEST_F(PasswordFolder, RewriteFailingOrCrashingAtEachStepLeavesOldOrNew) {
  const std::string old_text = password_file_text("old"), new_text = password_file_text("nova");
  int ops = 0;  // file operations of a whole rewrite
  for (int op = 1;; ++op) {
    ASSERT_LT(op, FAULT_SWEEP_MAX);
    ASSERT_TRUE(dir.write_file("PAROL.AOS", old_text));
    dos_fault_reset();
    dos_fault_at(op, ENOSPC);
    int err = password_write("nova");
    bool reached = fault_reached(op);
    dos_fault_reset();
    std::string now;
    ASSERT_TRUE(dir.read_file("PAROL.AOS", &now));
    EXPECT_TRUE(now == old_text || now == new_text) << "op " << op;
    EXPECT_EQ(now, err == 0 ? new_text : old_text) << "op " << op;
    EXPECT_EQ(dir.list(), std::vector<std::string>{"PAROL.AOS"}) << "no temporary file left, op " << op;
    if (!reached) {
      EXPECT_EQ(err, 0);
      ops = op - 1;
      break;
    }
  }
  EXPECT_GE(ops, 5);  // create, write, sync, close, rename at least
  for (int op = 1;; ++op) {
    ASSERT_LT(op, FAULT_SWEEP_MAX);
    ASSERT_TRUE(dir.write_file("PAROL.AOS", old_text));
    int status = run_in_child(dir.path.c_str(), [op] {
      dos_fault_reset();
      dos_fault_at(op, 0, true);
      password_write("nova");
      if (!fault_reached(op)) _exit(FAULT_NOT_REACHED_EXIT);
    });
    std::string now;
    ASSERT_TRUE(dir.read_file("PAROL.AOS", &now));
    if (status == FAULT_NOT_REACHED_EXIT) {
      EXPECT_EQ(op, ops + 1);
      EXPECT_EQ(now, new_text);
      break;
    }
    EXPECT_EQ(status, DOS_CRASH_EXIT) << "op " << op;
    // Before the rename the old file stands; a crash at the last step, the
    // sync of the folder after it, finds the new one in place.
    EXPECT_TRUE(op < ops ? now == old_text : now == new_text) << "crash at op " << op;
  }
}

}  // namespace
