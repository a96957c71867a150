// check_access on the scripted screen: the dialogue, the refusals and the
// change of the password.
#include "tests/support/fault_sweep.h"
#include "tests/tutor_authoring/authoring_fixture.h"
#include "tutor/screen/password.h"
#include "tutor/files/password_file.h"
#include "tutor/screen/screen_means.h"

namespace {

enum { GRANTED = 10, REFUSED = 11 };

class AccessCheck : public TutorFolder {
 protected:
  int check(const Script& s) {
    return run(s, [] { text_exit(check_access() ? GRANTED : REFUSED); });
  }
  void store(std::string_view pw) { ASSERT_TRUE(dir.write_file("PAROL.AOS", password_file_text(pw))); }
  void expect_rows_19_to_24_blank() {
    for (int r = 19; r <= 24; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  }
};

TEST_F(AccessCheck, RightPasswordAndNoKeepsTheFileUntouched) {
  store("prepod");
  std::string before = contents("PAROL.AOS");
  struct stat st0;
  ASSERT_EQ(stat(dir.file("PAROL.AOS").c_str(), &st0), 0);
  // Latin "n", Enter and Esc are refused with a beep; "н" answers no.
  EXPECT_EQ(check(keys({"prepod\r", "n\r\x1b", "н"})), GRANTED);
  EXPECT_EQ(dump.beeps, 3);
  EXPECT_EQ(contents("PAROL.AOS"), before);
  struct stat st1;
  ASSERT_EQ(stat(dir.file("PAROL.AOS").c_str(), &st1), 0);
  EXPECT_EQ(st0.st_ino, st1.st_ino);
  expect_rows_19_to_24_blank();
  EXPECT_NE(row(25).find("-перемещения курсора по меню"), std::string::npos);
}

TEST_F(AccessCheck, DialogueShowsBannerPromptAndMaskedEntry) {
  store("ab");
  // The script ends while the question waits: the screen shows the dialogue.
  EXPECT_EQ(check(keys({"ab\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(19, 24, "ВЫ ХОТИТЕ ИЗМЕНИТЬ ПАРОЛЬ? (Д/Н): "));
  Script s = keys({"abc"});
  EXPECT_EQ(check(s), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(19, 21, " ДОСТУП К ЭТИМ ПУНКТАМ МЕНЮ ОГРАНИЧЕН "));
  EXPECT_EQ(text_cell(0, 19, 21).fg, 0);
  EXPECT_EQ(text_cell(0, 19, 21).bg, 7);
  EXPECT_TRUE(shows(20, 25, " ВВЕДИТЕ ПАРОЛЬ: ***"));
  EXPECT_NE(row(20).find("***"), std::string::npos);
  EXPECT_EQ(row(20).find("abc"), std::string::npos);
}

TEST_F(AccessCheck, WrongPasswordIsRefusedAfterOneAttempt) {
  store("prepod");
  EXPECT_EQ(check(keys({"Prepod\r", "x"})), REFUSED);
  expect_rows_19_to_24_blank();
  // Esc at the pause after the message ends the whole program.
  EXPECT_EQ(check(keys({"wrong\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(24, 29, " ПАРОЛЬ ВВЕДЕН НЕВЕРНО "));
  EXPECT_TRUE(shows(25, 18, " для продолжения работы нажмите любую клавишу "));
  EXPECT_EQ(check(keys({"wrong\r\x1b"})), 0);
}

TEST_F(AccessCheck, ChangeToThreeLettersWritesThreeLinesAndOnlyTheNewWordOpens) {
  store("prepod");
  EXPECT_EQ(check(keys({"prepod\r", "Д", "кот\r"})), GRANTED);
  std::string text = contents("PAROL.AOS");
  EXPECT_EQ(text, password_file_text(c("кот")));
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(check(keys({"кот\r", "н"})), GRANTED);
  EXPECT_EQ(check(keys({"prepod\r", "x"})), REFUSED);
}

TEST_F(AccessCheck, EmptyFileMeansTheEmptyPassword) {
  ASSERT_TRUE(dir.write_file("PAROL.AOS", ""));
  EXPECT_EQ(check(keys({"\r", "н"})), GRANTED);
  EXPECT_EQ(check(keys({"a\r", "x"})), REFUSED);
  // A change to the empty password leaves an empty file.
  store("ab");
  EXPECT_EQ(check(keys({"ab\r", "д", "\r"})), GRANTED);
  EXPECT_EQ(contents("PAROL.AOS"), "");
}

TEST_F(AccessCheck, MissingOrUndecodableFileRefusesEvenTheRightWord) {
  EXPECT_EQ(check(keys({"prepod\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_NE(row(24).find("НЕТ ФАЙЛА ПАРОЛЯ PAROL.AOS"), std::string::npos) << row(24);
  EXPECT_EQ(check(keys({"prepod\r", "x"})), REFUSED);
  EXPECT_FALSE(dir.exists("PAROL.AOS"));  // nothing is made up

  ASSERT_TRUE(dir.write_file("PAROL.AOS", " 99999 \r\n"));
  EXPECT_EQ(check(keys({"\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_NE(row(24).find("ИСПОРЧЕН"), std::string::npos) << row(24);
  EXPECT_EQ(check(keys({"\r", "x"})), REFUSED);
}

// A password file that is no regular file (a FIFO would hang the open,
// /dev/zero the reading) is refused at once as unreadable.
TEST_F(AccessCheck, PasswordFileThatIsNoFileRefusesAtOnce) {
  ASSERT_EQ(symlink("/dev/zero", dir.file("PAROL.AOS").c_str()), 0);
  EXPECT_EQ(check(keys({"prepod\r", "x"})), REFUSED);
  ASSERT_EQ(unlink(dir.file("PAROL.AOS").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("parol.aos").c_str(), 0600), 0);
  EXPECT_EQ(check(keys({"prepod\r"})), PLATFORM_EXIT_SCRIPT_END);
  EXPECT_NE(row(24).find("ФАЙЛ ПАРОЛЯ PAROL.AOS НЕ ЧИТАЕТСЯ - ДОСТУП ЗАКРЫТ"), std::string::npos) << row(24);
}

// The number of file operations that reading the password file takes, so a
// fault can be aimed at the first operation after the reading.
int password_read_ops() {
  dos_fault_reset();
  std::string pw;
  password_read(&pw);
  int ops = dos_op_count();
  dos_fault_reset();
  return ops;
}

TEST_F(AccessCheck, FailedRewriteKeepsTheOldPasswordAndSaysSo) {
  store("old");
  Script s = keys({"old\r", "д", "nova\r"});
  std::string before = contents("PAROL.AOS");
  // Drawn on the main menu: its help line on row 25 gives way to the pause.
  int status = run(s, [] {
    menu_help_line();
    int fail_at = password_read_ops() + 1;  // the rewrite's temporary file
    dos_fault_at(fail_at, ENOSPC);
    text_exit(check_access() ? GRANTED : REFUSED);
  });
  EXPECT_EQ(status, PLATFORM_EXIT_SCRIPT_END);
  EXPECT_TRUE(shows(24, 18, " ПАРОЛЬ НЕ ИЗМЕНЕН: ФАЙЛ PAROL.AOS НЕ ЗАПИСАН ")) << row(24);
  EXPECT_EQ(row(25), std::string(17, ' ') + " для продолжения работы нажмите любую клавишу");
  EXPECT_EQ(contents("PAROL.AOS"), before);
  EXPECT_EQ(check(keys({"old\r", "н"})), GRANTED);
}

// Every file operation of a check with a change made to fail in turn, until
// one run meets no fault. A fault while reading refuses access (the pause
// after the notice takes the keys meant for the change); a fault before the
// new file is in place keeps the old password and says so, waiting at the
// pause where the script ends; a check that goes through always leaves the
// new password in the file.
TEST_F(AccessCheck, ChangeFailingAtEachOperationKeepsOneWholePassword) {
  const std::string old_text = password_file_text("old"), new_text = password_file_text("nova");
  store("old");
  const int reads = run(keys({}), [] { text_exit(password_read_ops()); });
  ASSERT_GT(reads, 1);
  bool met_no_fault = false;
  for (int op = 1; op < FAULT_SWEEP_MAX && !met_no_fault; ++op) {
    store("old");
    int status = run(keys({"old\r", "д", "nova\r"}), [op] {
      dos_fault_reset();
      dos_fault_at(op, EIO);
      bool granted = check_access();
      text_exit(!fault_reached(op) ? int(FAULT_NOT_REACHED_EXIT) : granted ? int(GRANTED) : int(REFUSED));
    });
    std::string now = contents("PAROL.AOS");
    if (status == FAULT_NOT_REACHED_EXIT) {
      met_no_fault = true;
      EXPECT_EQ(now, new_text);
    } else if (status == REFUSED) {
      EXPECT_LE(op, reads);
      EXPECT_EQ(now, old_text) << "op " << op;
    } else if (status == PLATFORM_EXIT_SCRIPT_END) {
      EXPECT_GT(op, reads);
      EXPECT_EQ(now, old_text) << "op " << op;
      EXPECT_TRUE(shows(24, 18, " ПАРОЛЬ НЕ ИЗМЕНЕН: ФАЙЛ PAROL.AOS НЕ ЗАПИСАН ")) << "op " << op << ": " << row(24);
    } else {
      EXPECT_EQ(status, GRANTED) << "op " << op;
      EXPECT_EQ(now, new_text) << "op " << op;  // only the folder sync after the rename failed
    }
  }
  EXPECT_TRUE(met_no_fault);
}

}  // namespace
