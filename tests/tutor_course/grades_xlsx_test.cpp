// The grade list as a workbook, read back as a spreadsheet reads it (the
// zip and the sheet's XML, by tests/tutor_course/xlsx_cells.py): the cells
// and their types, the date-time and its format, the frozen header; and
// that a failing write at any step leaves the old file and no temporary one.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"
#include "tutor-course/course_grades_xlsx.h"
#include "tutor-course/course_results.h"

namespace {

// A results file as tutor writes it (UTF-8 here, CP866 on the disk).
std::string results(const std::string& surname, bool totals) {
  std::string s = "Фамилия: " + surname + "\r\nТема занятия: POLE\r\n  \r\n"
                  "Вопрос N  1   время: 10:00:01\r\nответ\r\n"
                  "__________________________________________________________\r\n";
  if (totals)
    s += "  \r\nВаша ориентировочная оценка: хорошо\r\nправильных ответов:  3 \r\n"
         "из них по самооценке:  1 \r\nневерных ответов:  2 \r\nзатраченное время:  12 минут\r\n";
  return utf8_to_cp866(s);
}

struct Cell {
  std::string type;    // "s" shared string, "n" number, ...
  bool bold = false;
  std::string format;  // number format code
  std::string value;
};

struct Workbook {
  bool read = false;
  std::string dump;  // what the reader printed (or its error)
  std::vector<std::string> sheets;
  std::string pane, filter;
  std::map<std::string, Cell> cells;
  std::map<std::string, double> widths;  // by column letter
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (size_t end; (end = s.find(sep, pos)) != std::string::npos; pos = end + 1) out.push_back(s.substr(pos, end - pos));
  out.push_back(s.substr(pos));
  return out;
}

Workbook read_workbook(const std::string& path) {
  Workbook w;
  RunOutcome run = run_to_end({"python3", source_path("tests/tutor_course/xlsx_cells.py"), path}, {}, "", 30);
  w.dump = run.output;
  w.read = run.status == 0;
  for (const std::string& line : split(w.dump, '\n')) {
    std::vector<std::string> f = split(line, '\t');
    if (f[0] == "sheet" && f.size() == 2) w.sheets.push_back(f[1]);
    else if (f[0] == "pane" && f.size() == 4) w.pane = f[1] + " " + f[2] + " " + f[3];
    else if (f[0] == "filter" && f.size() == 2) w.filter = f[1];
    else if (f[0] == "width" && f.size() == 4 && f[1] == f[2] && !f[1].empty())
      w.widths[std::string(1, char('A' + std::stoi(f[1]) - 1))] = std::stod(f[3]);
    else if (f.size() == 5) w.cells[f[0]] = Cell{f[1], f[2] == "1", f[3], f[4]};
  }
  return w;
}

// A date serial of the sheet (days since 1899-12-30, the day as a
// fraction) as seconds since 1970; the sheet holds UTC in these tests.
double serial_to_unix(const std::string& v) { return (std::stod(v) - 25569.0) * 86400.0; }

class GradesWorkbook : public InTempDir {
 protected:
  std::string old_tz;
  bool had_tz = false;
  TempDir tmp;  // the library's and the writer's temporary files go here

  void SetUp() override {
    InTempDir::SetUp();
    if (const char* tz = getenv("TZ")) had_tz = true, old_tz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("TMPDIR", tmp.path.c_str(), 1);
  }
  void TearDown() override {
    if (had_tz) setenv("TZ", old_tz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    unsetenv("TMPDIR");
    InTempDir::TearDown();
  }
  void write(const std::string& name, const std::string& bytes, long mtime) {
    ASSERT_TRUE(dir.write_file(name, bytes));
    struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimes(dir.file(name).c_str(), tv), 0);
  }
};

const char* const HEADER[] = {"Lesson topic",  "Surname", "Grade", "Minutes", "Right answers", "Wrong answers",
                              "Self-assessed", "File",    "Date and time"};

// 2026-12-01 09:30:15 UTC and two earlier times.
constexpr long FINISHED_AT = 1796117415, BROKEN_OFF_AT = 1796000000, RUNNING_AT = 1796100000;

TEST_F(GradesWorkbook, CellsKeepTheirTypes) {
  write("OT093015.stu", results("Иванов", true), FINISHED_AT);
  // A surname of digits stays text (a CSV import would make it 7), one
  // that looks like a formula stays text as well.
  write("OT080000.stu", results("007", false), BROKEN_OFF_AT);
  write("OT090000.stu", results("=1+1", false), RUNNING_AT);
  // A file name that is no UTF-8 (CP866 letters) and holds a control byte.
  write(utf8_to_cp866("ОТ") + "\x01.stu", results("Петров", false), BROKEN_OFF_AT - 10);
  // The run at 09:00 is under way: this test holds its lock as the
  // student's tutor would; the workbook is written by a child, as by
  // another program.
  DosFile running;
  ASSERT_EQ(dos_create(&running, dir.file("OT090000.stu"), DOS_APPEND), 0);
  ASSERT_EQ(dos_lock(&running), 0);
  std::string out;
  int status = run_in_child(dir.path.c_str(), [] {
    std::vector<ReadFailure> failures;
    std::string cause;
    bool ok = failures.empty() && grades_xlsx(read_grade_entries(&failures), "grades.xlsx", &cause);
    printf("%s", cause.c_str());
    exit(ok ? 0 : 1);
  }, &out);
  dos_close(&running);
  ASSERT_EQ(status, 0) << out;

  Workbook w = read_workbook(dir.file("grades.xlsx"));
  ASSERT_TRUE(w.read) << w.dump;
  EXPECT_EQ(w.sheets, std::vector<std::string>{"Grades"});
  EXPECT_EQ(w.pane, "frozen 1 A2");  // the header row stays on screen
  EXPECT_EQ(w.filter, "A1:I5");
  for (int c = 0; c < 9; ++c) {
    std::string ref = std::string(1, char('A' + c)) + "1";
    EXPECT_EQ(w.cells[ref].type, "s") << ref;
    EXPECT_EQ(w.cells[ref].value, HEADER[c]) << ref;
    EXPECT_TRUE(w.cells[ref].bold) << ref;
  }
  // Oldest first: the odd name, 007 (broken off), =1+1 (under way), Иванов.
  struct Expect {
    const char* ref;
    const char* type;
    const char* value;
  };
  const Expect cells[] = {
      {"H2", "s", "ОТ☺.stu"}, {"B2", "s", "Петров"},  {"C2", "s", "прерван"},
      {"A3", "s", "POLE"},    {"B3", "s", "007"},     {"C3", "s", "прерван"}, {"H3", "s", "OT080000.stu"},
      {"B4", "s", "=1+1"},    {"C4", "s", "идет"},
      {"A5", "s", "POLE"},    {"B5", "s", "Иванов"},  {"C5", "s", "хорошо"}, {"D5", "n", "12"},
      {"E5", "n", "3"},       {"F5", "n", "2"},       {"G5", "n", "1"},      {"H5", "s", "OT093015.stu"},
  };
  for (const Expect& e : cells) {
    EXPECT_EQ(w.cells[e.ref].type, e.type) << e.ref << "\n" << w.dump;
    EXPECT_EQ(w.cells[e.ref].value, e.value) << e.ref;
    EXPECT_FALSE(w.cells[e.ref].bold) << e.ref;
    EXPECT_EQ(w.cells[e.ref].format, "General") << e.ref;
  }
  // A broken-off run says so in its grade and has no totals: empty cells,
  // not zeros or empty texts.
  for (const char* ref : {"D3", "E3", "F3", "G3", "D4", "E4"}) EXPECT_EQ(w.cells.count(ref), 0u) << ref;
  // The change time: a number with a date-time format, the file's own.
  const std::pair<const char*, long> times[] = {
      {"I2", BROKEN_OFF_AT - 10}, {"I3", BROKEN_OFF_AT}, {"I4", RUNNING_AT}, {"I5", FINISHED_AT}};
  for (const auto& [ref, t] : times) {
    EXPECT_EQ(w.cells[ref].type, "n") << ref;
    EXPECT_EQ(w.cells[ref].format, "yyyy-mm-dd hh:mm:ss") << ref;
    ASSERT_FALSE(w.cells[ref].value.empty()) << ref;
    EXPECT_NEAR(serial_to_unix(w.cells[ref].value), double(t), 0.5) << ref;
  }
  // The header, two broken-off runs and the one under way with their
  // grade words, the finished one with all nine: nothing else.
  EXPECT_EQ(w.cells.size(), 9u + 5 + 5 + 5 + 9) << w.dump;
}

// Texts no spreadsheet could show as they are: the control bytes of a
// surname and of a file name, and file-name bytes that are no UTF-8 (a
// lead byte cut short, an overlong form, a surrogate), each become the PC
// glyph of its byte. A column is as wide as its longest text, a long one
// capped, one with its header alone as the header; a file time before 1900
// leaves its date cell empty.
TEST_F(GradesWorkbook, OddTextsWidthsAndOldTimes) {
  const std::string long_surname(50, 'W');
  write("OT093015.stu", utf8_to_cp866("Фамилия: ") + "a\x10\x1F" + "\r\n", FINISHED_AT);
  write("\x10\x1F.stu", results(long_surname, false), FINISHED_AT + 1);
  write("x\xE2\x96.stu", results("B", false), FINISHED_AT + 2);
  write("\xC0\xAF\xE0\x80\xAF\xED\xBF\xBF.stu", results("C", false), FINISHED_AT + 3);
  write("old.stu", results("D", false), FINISHED_AT - 1);
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> entries = read_grade_entries(&failures);
  ASSERT_EQ(entries.size(), 5u);
  // A file system may not keep a time that early: given to the writer here.
  ASSERT_EQ(entries[0].file, "old.stu");
  entries[0].mtime = -2300000000LL;  // 1897
  std::string cause;
  ASSERT_TRUE(grades_xlsx(entries, "grades.xlsx", &cause)) << cause;
  Workbook w = read_workbook(dir.file("grades.xlsx"));
  ASSERT_TRUE(w.read) << w.dump;
  // Oldest first: old.stu, then the four by their times.
  const std::pair<const char*, const char*> texts[] = {
      {"H2", "old.stu"},       {"B3", "a►▼"},    {"H4", "►▼.stu"},
      {"B4", long_surname.c_str()}, {"H5", "xтЦ.stu"}, {"H6", "└прАпэ┐┐.stu"},
  };
  for (const auto& [ref, text] : texts) EXPECT_EQ(w.cells[ref].value, text) << ref << "\n" << w.dump;
  EXPECT_EQ(w.cells.count("I2"), 0u) << w.dump;
  EXPECT_EQ(w.cells["I3"].type, "n");
  // Widths: the longest text's characters and two more, at most 40 and
  // two; a column of empty cells is as wide as its header, the date at
  // least 20.
  auto chars = [](const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
  };
  EXPECT_EQ(w.widths.size(), 9u) << w.dump;
  const std::pair<const char*, int> widths[] = {
      {"B", 40 + 2}, {"D", chars(w.cells["D1"].value) + 2}, {"F", chars(w.cells["F1"].value) + 2},
      {"H", std::max(chars(w.cells["H1"].value), 12) + 2}, {"I", std::max(chars(w.cells["I1"].value), 20) + 2}};
  for (const auto& [col, want] : widths) EXPECT_EQ(int(w.widths[col]), want) << col << "\n" << w.dump;
}

TEST_F(GradesWorkbook, NoRunsGiveTheHeaderRowOnly) {
  std::string cause;
  ASSERT_TRUE(grades_xlsx({}, "empty.xlsx", &cause)) << cause;
  Workbook w = read_workbook(dir.file("empty.xlsx"));
  ASSERT_TRUE(w.read) << w.dump;
  EXPECT_EQ(w.cells.size(), 9u);
  EXPECT_EQ(w.cells["I1"].value, "Date and time");
  EXPECT_EQ(w.pane, "frozen 1 A2");
  EXPECT_EQ(w.filter, "A1:I1");
}

// Every counted file operation made to fail in turn, until the write goes
// through: each failure names its cause, keeps the old workbook and leaves
// no temporary file behind, in the folder or in TMPDIR.
TEST_F(GradesWorkbook, AFailedWriteKeepsTheOldFile) {
  write("OT093015.stu", results("Иванов", true), FINISHED_AT);
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> entries = read_grade_entries(&failures);
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(dir.write_file("grades.xlsx", "the old workbook"));
  bool written = false;
  int op = 1, synced_at = 0;
  for (; op <= 40; ++op) {
    dos_fault_reset();
    dos_fault_at(op, ENOSPC);
    std::string cause;
    written = grades_xlsx(entries, "grades.xlsx", &cause);
    dos_fault_reset();
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"OT093015.stu", "grades.xlsx"})) << "op " << op;
    EXPECT_EQ(tmp.list(), std::vector<std::string>{}) << "op " << op;
    if (written) break;
    std::string now = contents("grades.xlsx");
    if (now == "the old workbook") {
      EXPECT_NE(cause.find("No space left on device"), std::string::npos) << "op " << op << ": " << cause;
      EXPECT_EQ(cause.find("after writing"), std::string::npos) << "op " << op << ": " << cause;
    } else {
      // Only the folder's sync comes after the rename; that failure is
      // said as such.
      EXPECT_EQ(synced_at, 0) << "op " << op;
      EXPECT_EQ(now.rfind("PK", 0), 0u) << "op " << op;
      EXPECT_EQ(cause, "No space left on device (after writing it)") << "op " << op;
      synced_at = op;
      ASSERT_TRUE(dir.write_file("grades.xlsx", "the old workbook"));
    }
  }
  ASSERT_TRUE(written);
  EXPECT_EQ(synced_at, op - 1) << "the folder sync is the last step";
  EXPECT_GE(op, 8) << "the read-back and the six steps of the replacement each count";
  Workbook w = read_workbook(dir.file("grades.xlsx"));
  ASSERT_TRUE(w.read) << w.dump;
  EXPECT_EQ(w.cells["B2"].value, "Иванов");
}

TEST_F(GradesWorkbook, AFolderThatCannotTakeItIsNamed) {
  std::string cause;
  EXPECT_FALSE(grades_xlsx({}, "no-such-folder/grades.xlsx", &cause));
  EXPECT_EQ(cause, "No such file or directory; nothing was changed");
  setenv("TMPDIR", dir.file("missing").c_str(), 1);
  EXPECT_FALSE(grades_xlsx({}, "grades.xlsx", &cause));
  EXPECT_EQ(cause, "cannot make a temporary file: No such file or directory");
  EXPECT_FALSE(dir.exists("grades.xlsx"));
}

}  // namespace
