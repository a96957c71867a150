// Reading results files back, the grade rows as CSV and as a table, and the
// key-tuning report on a folder of results files with known answers.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"
#include "tests/support/text_lines.h"
#include "tutor-course/course_results.h"
#include "tutor-course/csv_field.h"
#include "tutor/files/results_read.h"

namespace {

// A results file as tutor writes it (UTF-8 here, CP866 on the disk).
std::string results(const std::string& surname, const std::string& topic,
                    const std::vector<std::pair<int, std::string>>& answers, bool totals = true) {
  // The header is the surname line, the topic line and a line of two blanks, and the answers
  // follow it.
  std::string s = "Фамилия: " + surname + "\r\nТема занятия: " + topic + "\r\n  \r\n";
  // The time is made from the question number, so question 1 is stamped 10:00:01, and a question
  // asked twice carries the same time both times. The line of underscores closes each answer.
  for (const auto& [q, a] : answers)
    s += "Вопрос N " + std::to_string(q) + "   время: 10:00:0" + std::to_string(q % 10) + "\r\n" + a +
         "\r\n__________________________________________________________\r\n";
  // The totals are fixed and do not depend on the answers passed in: 3 right, 1 self-assessed, 1
  // wrong, 12 minutes. Without them the file stops after its last answer, as a run that was broken
  // off does.
  if (totals)
    s += "  \r\nВаша ориентировочная оценка: хорошо\r\nправильных ответов:  3 \r\n"
         "из них по самооценке:  1 \r\nневерных ответов:  1 \r\nзатраченное время:  12 минут\r\n";
  return utf8_to_cp866(s);
}

class ResultsFolder : public InTempDir {
 protected:
  // The modification time is set by hand because the tests expect entries oldest first, and files
  // written within one second could not be told apart reliably. A failed ASSERT leaves this helper
  // but not the test that called it.
  void write(const std::string& name, const std::string& bytes, long mtime) {
    ASSERT_TRUE(dir.write_file(name, bytes));
    struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimes(dir.file(name).c_str(), tv), 0);
  }
};

TEST(ResultsRead, AnswersThatLookLikeLabelsStayAnswers) {
  ResultsRecord r;
  // Answer 1 begins like the grade line and answer 2 like the header line. The file is built
  // without totals, so a parser that took either for a label would show it through has_totals, the
  // surname or the number of answers.
  results_parse(results("Петров", "POLE", {{1, "Ваша ориентировочная оценка: отлично"}, {2, "Фамилия: Иванов"}}, false), &r);
  EXPECT_EQ(r.surname, utf8_to_cp866("Петров"));
  ASSERT_EQ(r.answers.size(), 2u);
  EXPECT_EQ(r.answers[0].question, 1);
  EXPECT_EQ(r.answers[0].time, "10:00:01");
  EXPECT_EQ(r.answers[1].text, utf8_to_cp866("Фамилия: Иванов"));
  EXPECT_FALSE(r.has_totals);
}

TEST(ResultsRead, AnswerWithALineFeedComesBackWhole) {
  ResultsRecord r;
  // The answer goes in with CR LF inside it and comes back with a bare LF. The line break must not
  // end the answer, since the underscore line does that.
  results_parse(results("X", "POLE", {{3, "first\r\nsecond"}}), &r);
  ASSERT_EQ(r.answers.size(), 1u);
  EXPECT_EQ(r.answers[0].text, "first\nsecond");
  EXPECT_TRUE(r.has_totals);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.self_assessed, 1);
  EXPECT_EQ(r.wrong, 1);
  EXPECT_EQ(r.minutes, 12);
}

TEST_F(ResultsFolder, CsvQuotesTheSurnameAndMarksABrokenOffRun) {
  write("OT120000.stu", results("Иванов, \"Ваня\" Пётр", "POLE", {{1, "a"}}), 2000000000);
  write("OT090000.stu", results("Сидорова", "SKAN", {{1, "b"}}, false), 1000000000);
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> e = read_grade_entries(&failures);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].file, "OT090000.stu");  // oldest first, whatever the names say
  std::string csv = grades_csv(e);
  std::vector<std::string> rows;
  for (size_t pos = 0; pos < csv.size();) {
    size_t end = csv.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "every row ends in CR LF";
    rows.push_back(csv.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Lesson topic,Surname,Grade,Minutes,Right answers,Wrong answers,Self-assessed,File,Date,Time");
  EXPECT_EQ(rows[1].rfind("SKAN,Сидорова,прерван,,,,,OT090000.stu,", 0), 0u) << rows[1];  // no totals
  EXPECT_EQ(rows[2].rfind("POLE,\"Иванов, \"\"Ваня\"\" Пётр\",хорошо,12,3,1,1,OT120000.stu,", 0), 0u) << rows[2];
  EXPECT_EQ(rows[2].size() - rows[2].rfind(",", rows[2].size() - 10), 20u);  // ",YYYY-MM-DD,HH:MM:SS"
}

// The longer names of a folder that holds every second's name are read as
// the others are.
TEST_F(ResultsFolder, LongerResultsNamesAreRead) {
  // The rising times 1000, 2000 and 3000 settle which entry stands at which index below.
  write("OT090000.stu", results("Сидорова", "SKAN", {{1, "b"}}), 1000);
  write("OT090000A.stu", results("Павлов", "POLE", {{1, "c"}}), 2000);
  write("OT090000ZZ.stu", results("Орлов", "POLE", {{1, "d"}}), 3000);
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> e = read_grade_entries(&failures);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].file, "OT090000A.stu");
  EXPECT_EQ(e[2].file, "OT090000ZZ.stu");
  EXPECT_NE(grades_csv(e).find(",OT090000ZZ.stu,"), std::string::npos);
}

// A run under way holds the lock of its file (this test process holds it,
// as the student's tutor would; the report runs in a child, as another
// program): its grade says "идет"; one broken off (no totals, no lock)
// says "прерван".
TEST_F(ResultsFolder, RunUnderWayIsMarked) {
  write("OT100000.stu", results("Иванов", "POLE", {{1, "a"}}), 1000);
  write("OT100001.stu", results("Петров", "POLE", {{1, "b"}}, false), 2000);
  write("OT100002.stu", results("Сидоров", "POLE", {{1, "c"}}, false), 3000);
  DosFile running;
  ASSERT_EQ(dos_create(&running, dir.file("OT100001.stu"), DOS_APPEND), 0);
  ASSERT_EQ(dos_lock(&running), 0);
  std::string out;
  int status = run_in_child(dir.path.c_str(), [] {
    std::vector<ReadFailure> failures;
    std::string csv = grades_csv(read_grade_entries(&failures));
    fwrite(csv.data(), 1, csv.size(), stdout);
  }, &out);
  dos_close(&running);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("POLE,Петров,идет,,,,,OT100001.stu"), std::string::npos) << out;
  EXPECT_NE(out.find("POLE,Сидоров,прерван,,,,,OT100002.stu"), std::string::npos) << out;  // broken off, not running
  EXPECT_NE(out.find("POLE,Иванов,хорошо,"), std::string::npos) << out;
}

TEST_F(ResultsFolder, EmptyFolderGivesTheHeaderRowOnly) {
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> e = read_grade_entries(&failures);
  EXPECT_TRUE(e.empty());
  EXPECT_TRUE(failures.empty());
  std::string csv = grades_csv(e);
  // The first CR LF is also the end of the text, so there is a single row. An empty text would
  // fail too, since npos differs from size() - 2.
  EXPECT_EQ(csv.find("\r\n"), csv.size() - 2);
}

// A comma, a quote, a leading blank or a line feed brings on the quotes, and inner quotes are
// doubled. An empty field stays empty and does not become a pair of quotes.
TEST(Csv, FieldsQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(csv_field("Иванов"), "Иванов");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_field(" lead"), "\" lead\"");
  EXPECT_EQ(csv_field("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(csv_field(""), "");
}

TEST_F(ResultsFolder, TableAlignsColumnsByCharacters) {
  // The two surnames have 2 and 19 letters, and each letter takes two bytes in UTF-8. Padding
  // counted in bytes would put the grades in different columns.
  write("OT1.stu", results("Ян", "POLE", {}), 1000);
  write("OT2.stu", results("Константинопольский", "POLE", {}), 2000);
  std::vector<ReadFailure> failures;
  std::string t = grades_table(read_grade_entries(&failures));
  std::vector<size_t> grade_col;
  for (const std::string& line : text_lines(t)) {
    size_t at = line.find("хорошо");
    if (at != std::string::npos) {
      size_t chars = 0;
      // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so each character counts
      // once: "Ян" is 4 bytes but adds 2.
      for (size_t i = 0; i < at; ++i) chars += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      grade_col.push_back(chars);
    }
  }
  ASSERT_EQ(grade_col.size(), 2u);
  EXPECT_EQ(grade_col[0], grade_col[1]);
}

// The aligned table fits an 80-column terminal, however long the names;
// the CSV keeps every column whole.
TEST_F(ResultsFolder, TableFitsEightyColumnsAndTheCsvKeepsEverything) {
  const std::string long_surname = "Константинопольская-Щедрина Александра Вячеславовна";
  std::string fair = results(long_surname, "ПЕРЕДАЧА-СИГНАЛОВ", {{1, "a"}});
  size_t at = fair.find(utf8_to_cp866("хорошо"));
  ASSERT_NE(at, std::string::npos);
  fair.replace(at, 6, utf8_to_cp866("удовлетворительно"));
  write("OT101010.stu", fair, 1000000000);
  write("OT111111.stu", results("Ян", "POLE", {}), 1000000100);
  std::vector<ReadFailure> failures;
  std::vector<GradeEntry> e = read_grade_entries(&failures);
  std::string t = grades_table(e);
  std::vector<std::string> lines = text_lines(t);
  ASSERT_EQ(lines.size(), 3u) << t;
  for (const std::string& l : lines) {
    size_t chars = 0;
    for (unsigned char c : l) chars += (c & 0xC0) != 0x80;
    EXPECT_LE(chars, size_t(GRADES_TABLE_WIDTH)) << l;
  }
  EXPECT_EQ(lines[0].rfind("Topic", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("ПЕРЕДАЧ…  Константиноп…  удовл. ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("…"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("Вячеславовна"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("удовл. "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("OT101010.stu"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("Ян "), std::string::npos) << lines[2];
  std::string csv = grades_csv(e);
  EXPECT_NE(csv.find(long_surname + ",удовлетворительно,12,3,1,1,OT101010.stu,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("ПЕРЕДАЧА-СИГНАЛОВ,"), std::string::npos) << csv;
}

// Keys: q1 right for "двух" anywhere; q2 has a faulty keys text; q3 right
// for "поле" only with "звен".
const char KEYS_LESSON[] =
    "[1] 2V\r\nQ1 $\r\nA #\r\n\"двух\"\r\n"
    "[2] 3V\r\nQ2 $\r\nA #\r\n\"x\" И\r\n"
    "[3]\r\nQ3 $\r\nA #\r\n\"поле\" И \"звен\"\r\n";

TEST_F(ResultsFolder, KeyTuningReportJudgesEveryAnswerWithTodaysKeys) {
  write("OT1.stu", results("A", "POLE", {{1, "двухзвенное"}, {1, "два"}, {2, "x"}, {3, "поле"}}), 1);
  write("OT2.stu", results("B", "pole", {{1, "два"}, {3, "звено поле"}, {7, "старый"}}), 2);
  write("OT3.stu", results("C", "POLE", {{1, "два"}, {1, "два"}, {3, "поле"}}, false), 3);
  write("OT4.stu", results("D", "SKAN", {{1, "два"}}), 4);
  std::vector<ReadFailure> failures;
  AnswerReport r = answers_report("POLE", utf8_to_cp866(KEYS_LESSON), {}, &failures);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(r.files, 3);
  EXPECT_EQ(r.questions, (std::vector<int>{1, 2, 3, 7}));
  struct Row {
    int q;
    const char* answer;
    int runs;
    AnswerVerdict v;
  };
  const Row want[] = {
      {1, "два", 3, VERDICT_WRONG},  // three runs, one of them twice
      {1, "двухзвенное", 1, VERDICT_RIGHT},
      {2, "x", 1, VERDICT_FAULT},
      {3, "поле", 2, VERDICT_WRONG},
      {3, "звено поле", 1, VERDICT_RIGHT},
      {7, "старый", 1, VERDICT_NO_QUESTION},
  };
  ASSERT_EQ(r.rows.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(r.rows[i].question, want[i].q) << i;
    EXPECT_EQ(cp866_to_utf8(r.rows[i].answer), want[i].answer) << i;
    EXPECT_EQ(r.rows[i].runs, want[i].runs) << i;
    EXPECT_EQ(r.rows[i].verdict, want[i].v) << i;
  }
  EXPECT_EQ(cp866_to_utf8(r.rows[2].message), "ошибка нечетности в файле ключей в  2");
  std::string csv = answers_csv(r);
  EXPECT_NE(csv.find("1,wrong,3,два,0\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("2,ошибка нечетности в файле ключей в  2,1,x,0\r\n"), std::string::npos) << csv;
  std::string table = answers_table(r, utf8_to_cp866(KEYS_LESSON), "POLE.alb");
  EXPECT_NE(table.find("Question 1: Q1"), std::string::npos) << table;
}

// The way a run went on after an answer shows how the runner judged it
// then: the harder question T only after a right answer; the question
// again (P), N or L only after a wrong one; V either way.
TEST(AnswerVerdictThen, FromTheQuestionAskedNext) {
  BranchParams p{};
  p.value[PARAM_V] = 2;
  p.value[PARAM_T] = 9;
  p.value[PARAM_N] = 5;
  p.value[PARAM_L] = 6;
  p.value[PARAM_P] = 1;
  EXPECT_EQ(answer_verdict_then(1, p, 9), VERDICT_RIGHT);
  EXPECT_EQ(answer_verdict_then(1, p, 1), VERDICT_WRONG);
  EXPECT_EQ(answer_verdict_then(1, p, 5), VERDICT_WRONG);
  EXPECT_EQ(answer_verdict_then(1, p, 6), VERDICT_WRONG);
  EXPECT_EQ(answer_verdict_then(1, p, 2), VERDICT_NO_QUESTION);  // V
  EXPECT_EQ(answer_verdict_then(1, p, 0), VERDICT_NO_QUESTION);  // the end
  EXPECT_EQ(answer_verdict_then(1, p, 7), VERDICT_NO_QUESTION);  // none of its branches
  p.value[PARAM_P] = 0;
  EXPECT_EQ(answer_verdict_then(1, p, 1), VERDICT_NO_QUESTION);  // no repetition: no telling
  p.value[PARAM_V] = 9;
  EXPECT_EQ(answer_verdict_then(1, p, 9), VERDICT_NO_QUESTION);  // T is V as well
  p.value[PARAM_N] = 9;
  p.value[PARAM_V] = 2;
  EXPECT_EQ(answer_verdict_then(1, p, 9), VERDICT_NO_QUESTION);  // T is N as well
}

// After "keys-case = any" the teacher sees which answers today's keys
// judge otherwise than the runner did: a capital answer asked again then
// is right now.
TEST_F(ResultsFolder, AnswersMarkWhatTodaysKeysJudgeOtherwiseThanTheRunner) {
  const std::string lesson = utf8_to_cp866(
      "[1] 2V 9T\r\nQ1 $\r\nA #\r\n\"кгц\"\r\n"
      "[2] 9V 1P\r\nQ2 $\r\nA #\r\n\"поле\"\r\n"
      "[9]\r\nQ9 $\r\nA #\r\n\"да\"\r\n");
  write("OT1.stu", results("A", "POLE", {{1, "8 кгц"}, {9, "да"}}), 1);               // T: right then
  write("OT2.stu", results("B", "POLE", {{1, "8 КГЦ"}, {2, "ПОЛЕ"}, {2, "поле"}, {9, "да"}}), 2);  // V, then P
  write("OT3.stu", results("C", "POLE", {{1, "8 КГЦ"}, {9, "да"}}), 3);               // T: right then
  std::vector<ReadFailure> failures;
  AnswerReport exact = answers_report("POLE", lesson, {}, &failures);
  AnswerReport any = answers_report("POLE", lesson, KeysMatch{true, false}, &failures);
  auto row = [](const AnswerReport& r, int q, const char* answer) -> const AnswerRow* {
    for (const AnswerRow& x : r.rows)
      if (x.question == q && x.answer == utf8_to_cp866(answer)) return &x;
    return nullptr;
  };
  ASSERT_TRUE(row(exact, 1, "8 КГЦ") && row(exact, 2, "ПОЛЕ") && row(any, 2, "ПОЛЕ"));
  EXPECT_EQ(row(exact, 1, "8 КГЦ")->then_right, 1);  // OT3 went to T; OT2 went on by V
  EXPECT_EQ(answer_judged_otherwise(*row(exact, 1, "8 КГЦ")), 1);  // wrong today, right then
  EXPECT_EQ(answer_judged_otherwise(*row(exact, 1, "8 кгц")), 0);
  EXPECT_EQ(row(exact, 2, "ПОЛЕ")->then_wrong, 1);
  EXPECT_EQ(answer_judged_otherwise(*row(exact, 2, "ПОЛЕ")), 0);  // wrong then and today
  EXPECT_EQ(answer_judged_otherwise(*row(any, 2, "ПОЛЕ")), 1);    // right with any case
  EXPECT_EQ(answer_judged_otherwise(*row(any, 1, "8 КГЦ")), 0);
  std::string table = answers_table(any, lesson, "POLE.alb");
  EXPECT_NE(table.find("    1  right     \"ПОЛЕ\"  <- judged wrong then, in 1 run\n"), std::string::npos) << table;
  EXPECT_NE(table.find("    2  right     \"8 КГЦ\"\n"), std::string::npos) << table;
  EXPECT_NE(answers_csv(any).find("2,right,1,ПОЛЕ,1\r\n"), std::string::npos) << answers_csv(any);
}

// Each question of the table: its first line of text that is not a pause
// line, then its keys and the line they begin on, so the teacher goes
// straight to the line to change.
TEST_F(ResultsFolder, AnswersTableShowsEachQuestionsKeysAndTheirLine) {
  const std::string lesson = utf8_to_cp866(
      "[1] 3V\r\nQ1 $\r\nA #\r\n\"двух\"\r\n"
      "[3]\r\n   \r\nПодумайте  %\r\nСколько звеньев у поля? $\r\nA #\r\n"
      "\"два\" V\r\n  \"двух\"&  no self-assessment\r\n");
  write("OT1.stu", results("A", "POLE", {{3, "три"}, {1, "двух"}, {9, "x"}}), 1);
  std::vector<ReadFailure> failures;
  AnswerReport r = answers_report("POLE", lesson, {}, &failures);
  EXPECT_EQ(answers_table(r, lesson, "course/POLE.alb"),
            "Question 1: Q1\n"
            "course/POLE.alb:4: keys: \"двух\"\n"
            "    1  right     \"двух\"\n"
            "\n"
            "Question 3: Сколько звеньев у поля?\n"
            "course/POLE.alb:10: keys: \"два\" V \"двух\" &\n"
            "    1  wrong     \"три\"\n"
            "\n"
            "Question 9\n"
            "    1  no such question \"x\"\n");
}

}  // namespace
