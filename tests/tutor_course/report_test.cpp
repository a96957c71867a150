// The lesson report's gathering on small hand-made runs: which runs count,
// last answers, verdicts and thirds, the key flags, the paths, the grade
// today's keys give, the CSV and the page's escaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/in_temp_dir.h"
#include "tests/tutor_course/report_runs.h"
#include "tutor-course/course_check.h"
#include "tutor-course/report_csv.h"
#include "tutor-course/report_data.h"
#include "tutor-course/report_flags.h"
#include "tutor-course/report_html.h"

namespace {

// Question 1: keys "а" (self-assessment allowed), wrong answers repeat once
// and go to 3 by N. Question 2: keys "б", no self-assessment. Question 3:
// keys "в".
const char LESSON[] =
    "[1] 2V 3N 1P\r\nПервый вопрос\r\nвторая строка $\r\nОбразец #\r\n\"а\"\r\n"
    "[2] 3V\r\nВторой $\r\nОбразец #\r\n  \"б\" &\r\n"
    "[3]\r\nТретий $\r\nОбразец #\r\n\"в\"\r\n";

struct Answer {
  int q;
  const char* text;
};

std::string run_file(const char* topic, const std::vector<Answer>& answers, const char* grade,
                     int right = 0, int self = 0, int wrong = 0) {
  std::string s = std::string("Фамилия: Иванов\r\nТема занятия: ") + topic + "\r\n  \r\n";
  for (const Answer& a : answers)
    s += "Вопрос N " + std::to_string(a.q) + "   время: 10:00:00\r\n" + a.text +
         "\r\n__________________________________________________________\r\n";
  if (grade)
    s += std::string("  \r\nВаша ориентировочная оценка: ") + grade + "\r\nправильных ответов:  " +
         std::to_string(right) + " \r\nиз них по самооценке:  " + std::to_string(self) +
         " \r\nневерных ответов:  " + std::to_string(wrong) + " \r\n";
  return utf8_to_cp866(s);
}

LessonReport lesson_report(const ReportLogs& logs, size_t i = 0) {
  std::string bytes = utf8_to_cp866(LESSON);
  return report_lesson(logs.lessons.at(i), "L.alb", &bytes, 0);
}

TEST(Report, RunsUnderWayAndBrokenOffAreCountedApart) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "а"}}, "отлично", 1), false);
  report_log_file(&logs, "OT2.stu", run_file("l", {{1, "x"}}, nullptr), true);   // a tutor holds it
  report_log_file(&logs, "OT3.stu", run_file("L", {{1, "x"}}, nullptr), false);  // left without totals
  report_log_file(&logs, "OT4.stu", run_file("OTHER", {{1, "а"}}, "плохо"), false);
  report_log_file(&logs, "OT5.stu", utf8_to_cp866("Фамилия: Петров\r\n"), false);
  ASSERT_EQ(logs.lessons.size(), 2u);  // the lesson name without regard to case
  EXPECT_EQ(logs.unnamed, 1);
  LessonReport r = lesson_report(logs);
  EXPECT_EQ(r.finished, 1);
  EXPECT_EQ(r.under_way, 1);
  EXPECT_EQ(r.broken_off, 1);
  ASSERT_EQ(r.questions.size(), 1u);
  ASSERT_EQ(r.questions[0].answers.size(), 1u);  // "x" of the unfinished runs is not shown
  EXPECT_EQ(r.questions[0].answers[0].text, utf8_to_cp866("а"));
}

TEST(Report, TheLastAnswerOfARunCountsAndQuestionsGoneAreApart) {
  ReportLogs logs;
  // Wrong, repeated, then right: counts once, as right.
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "x"}, {1, "а"}, {2, "б"}, {3, "в"}, {7, "?"}}, "отлично"),
                  false);
  report_log_file(&logs, "OT2.stu", run_file("L", {{1, "x"}, {3, "в"}}, "плохо"), false);
  LessonReport r = lesson_report(logs);
  ASSERT_EQ(r.questions.size(), 3u);
  EXPECT_EQ(r.questions[0].number, 1);
  EXPECT_EQ(r.gone, std::vector<int>{7});
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.items[0].n, 2);
  EXPECT_EQ(r.items[0].right, 1);
  EXPECT_EQ(r.items[1].n, 1);  // question 2 only in the first run
  EXPECT_EQ(r.runs[0].score, 3);
  EXPECT_EQ(r.runs[1].score, 1);
  EXPECT_EQ(r.max_score, 3);
  // The keys line and text as written, "&" included, blanks off.
  EXPECT_EQ(r.questions[1].keys, utf8_to_cp866("\"б\" &"));
  EXPECT_EQ(r.questions[1].keys_line, 9);
  EXPECT_EQ(r.questions[0].keys_line, 5);
  // The question named by its own text: its first lines joined.
  EXPECT_EQ(r.questions[0].heading, utf8_to_cp866("Первый вопрос вторая строка"));
  // Paths: start 1, 1 1 (the repetition), 1 2, 2 3, 3 7, 7 end; 1 3, 3 end.
  std::vector<std::tuple<int, int, int>> moves;
  for (const ReportTransition& t : r.transitions) moves.emplace_back(t.from, t.to, t.runs);
  std::vector<std::tuple<int, int, int>> want = {{REPORT_START, 1, 2}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1},
                                                 {2, 3, 1},            {3, REPORT_END, 1}, {3, 7, 1},
                                                 {7, REPORT_END, 1}};
  std::sort(moves.begin(), moves.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(moves, want);
}

// Runs in three kinds by strength (how many of questions 2 and 3 they get
// right): the strongest answer question 1 "А" (wrong by the keys, letter
// case matters) or "аа" (right), the middle "x", the weakest "а" (right).
// Twelve runs: the thirds, and no flag under the minimum of runs; 24 runs:
// the key flags.
TEST(Report, AnswersCarryTheirThirdsAndTheKeyFlags) {
  for (int copies : {1, 2}) {
    SCOPED_TRACE(std::to_string(copies) + " copies");
    ReportLogs logs;
    const char* q1[] = {"а", "а", "а", "x", "x", "x", "А", "А", "А", "аа", "аа", "аа"};
    for (int k = 0; k < copies; ++k)
      for (int i = 0; i < 12; ++i) {
        bool strong = i >= 6, middle = i >= 3;
        std::vector<Answer> a = {{1, q1[i]}, {2, middle ? "б" : "-"}, {3, strong ? "в" : "-"}};
        report_log_file(&logs, "OT" + std::to_string(k) + std::to_string(i) + ".stu", run_file("L", a, "хорошо"), false);
      }
    LessonReport r = lesson_report(logs);
    const std::vector<ReportAnswer>& ans = r.questions[0].answers;
    ASSERT_EQ(ans.size(), 4u);
    EXPECT_EQ(ans[0].verdict, VERDICT_WRONG);
    EXPECT_EQ(ans[2].verdict, VERDICT_RIGHT);
    const ReportAnswer& weak = ans[2];  // "а" before "аа": as many runs, then by text
    const ReportAnswer& strong = ans[0].text == utf8_to_cp866("А") ? ans[0] : ans[1];
    const ReportAnswer& mid = ans[0].text == utf8_to_cp866("x") ? ans[0] : ans[1];
    EXPECT_EQ(weak.text, utf8_to_cp866("а"));
    EXPECT_EQ(weak.thirds[0], 3 * copies);
    EXPECT_EQ(strong.thirds[2], 3 * copies);
    EXPECT_EQ(mid.thirds[1], 3 * copies);
    EXPECT_EQ(ans[3].thirds[2], 3 * copies);
    bool flags = copies * 12 >= STATS_MIN_RUNS;
    EXPECT_EQ(weak.flag, flags ? ANSWER_KEY_TOO_LENIENT : ANSWER_FLAG_NONE);
    EXPECT_EQ(strong.flag, flags ? ANSWER_KEY_TOO_STRICT : ANSWER_FLAG_NONE);
    EXPECT_EQ(mid.flag, ANSWER_FLAG_NONE);
  }
}

// Thirds by mid-rank: ties share a third; a run exactly n/3 from an end is
// in that end's third.
TEST(Report, ThirdsKeepTiesTogether) {
  struct Case {
    std::vector<double> ability;
    std::vector<int> third;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5}, {0, 0, 1, 1, 2, 2}},           // ranks 2 and 5 are exactly n/3 from an end
      {{0, 1, 1, 1, 2, 3}, {0, 1, 1, 1, 2, 2}},           // the tie of ranks 2-4 (mid-rank 3) stays in the middle
      {{3, 1, 1, 0, 1, 2}, {2, 1, 1, 0, 1, 2}},           // the order of the runs changes nothing
      {{1, 1, 1}, {1, 1, 1}},                             // all equal: all in the middle
      {{0, 0, 5, 5, 5, 5, 5, 5, 5}, {0, 0, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int> third;
    report_thirds(c.ability, &third);
    EXPECT_EQ(third, c.third);
  }
}

// The key flags need the interval of the difference wholly beyond 0: an
// interval that touches 0 flags nothing.
TEST(Report, KeyFlagsNeedTheWholeIntervalBeyondZero) {
  struct Case {
    AnswerVerdict verdict;
    Interval difference;
    AnswerFlag flag;
  } cases[] = {
      {VERDICT_WRONG, {true, 0.01, 1.0}, ANSWER_KEY_TOO_STRICT},
      {VERDICT_WRONG, {true, 0.0, 1.0}, ANSWER_FLAG_NONE},
      {VERDICT_WRONG, {true, -1.0, -0.5}, ANSWER_FLAG_NONE},
      {VERDICT_RIGHT, {true, -1.0, -0.01}, ANSWER_KEY_TOO_LENIENT},
      {VERDICT_RIGHT, {true, -1.0, 0.0}, ANSWER_FLAG_NONE},
      {VERDICT_RIGHT, {true, 0.5, 1.0}, ANSWER_FLAG_NONE},
      {VERDICT_FAULT, {true, 0.5, 1.0}, ANSWER_FLAG_NONE},
      {VERDICT_WRONG, {false, 0.5, 1.0}, ANSWER_FLAG_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report_answer_flag(c.verdict, c.difference), c.flag) << c.verdict << " " << c.difference.low;
}

// The question flags at their edges: none but "мало данных" under the
// minimum of runs, and each only where its interval lies beyond the
// threshold.
TEST(Report, QuestionFlagsAtTheirEdges) {
  struct Case {
    int n, right;
    double a, a_low, a_high;
    const char* flag;  // the one expected, "" for none
  } cases[] = {
      {STATS_MIN_RUNS, STATS_MIN_RUNS, 1, 0.2, 1.8, "все ответили верно"},
      {STATS_MIN_RUNS - 1, STATS_MIN_RUNS - 1, 1, 0.2, 1.8, "мало данных (n < 20)"},
      {STATS_MIN_RUNS, 0, 1, 0.2, 1.8, "никто не ответил верно"},
      {STATS_MIN_RUNS, 10, -1.5, -2.5, -0.01, "отрицательное различение (95 % интервал различения ниже 0)"},
      {STATS_MIN_RUNS, 10, -1.5, -2.5, 0.0, ""},  // the interval reaches 0
      {STATS_MIN_RUNS - 1, 10, -1.5, -2.5, -0.5, "мало данных (n < 20)"},
      {STATS_MIN_RUNS, 10, 0.3, 0.05, 0.49, "слабое различение (95 % интервал различения между 0 и 0,5)"},
      {STATS_MIN_RUNS, 10, 0.3, 0.05, 0.5, ""},
      {100, 99, 1, 0.2, 1.8, "слишком лёгкий (95 % интервал лёгкости выше 0,9)"},
      {40, 39, 1, 0.2, 1.8, ""},  // 0.975, but its interval reaches below 0.9
      {100, 2, 1, 0.2, 1.8, "слишком трудный (95 % интервал лёгкости ниже 0,2)"},
  };
  for (const Case& c : cases) {
    LessonReport l;
    l.questions.push_back(ReportQuestion{});
    ItemFigures f;
    f.n = c.n;
    f.right = c.right;
    f.facility = double(c.right) / c.n;
    f.facility_ci = stats_wilson(c.right, c.n);
    l.items.push_back(f);
    IrtItem it;
    it.fitted = c.right > 0 && c.right < c.n;
    it.a = c.a;
    it.a_ci = Interval{true, c.a_low, c.a_high};
    l.fit.items.push_back(it);
    std::vector<std::string> want;
    if (*c.flag) want.push_back(c.flag);
    EXPECT_EQ(report_question_flags(l, 0), want) << c.n << " runs, " << c.right << " right, a " << c.a;
  }
}

// "С чего начать": keys with a message first, then refused answers (more
// students first), accepted ones, negative discrimination, questions
// everyone or nobody gets right; at most LEADS_SHOWN; nothing under the
// minimum of runs but the keys.
TEST(Report, LeadsAreRankedByKindThenByStudents) {
  LessonReport l;
  auto add = [&l](int number, int n, int right, double a, double a_low, double a_high) {
    ReportQuestion q;
    q.number = number;
    l.questions.push_back(q);
    ItemFigures f;
    f.n = n;
    f.right = right;
    f.facility = n ? double(right) / n : 0;
    f.facility_ci = stats_wilson(right, n);
    l.items.push_back(f);
    IrtItem it;
    it.fitted = right > 0 && right < n;
    it.a = a;
    it.a_ci = Interval{true, a_low, a_high};
    l.fit.items.push_back(it);
  };
  auto answer = [&l](const char* text, AnswerVerdict v, int runs, AnswerFlag flag) {
    ReportAnswer a;
    a.text = text;
    a.verdict = v;
    a.runs = runs;
    a.flag = flag;
    l.questions.back().answers.push_back(a);
  };
  add(1, 30, 30, 1, 0.5, 1.5);  // everyone right
  add(2, 30, 15, -1.5, -2.5, -0.5);  // negative beyond doubt
  add(3, 30, 15, 1, 0.5, 1.5);
  answer("p", VERDICT_WRONG, 4, ANSWER_KEY_TOO_STRICT);
  answer("q", VERDICT_RIGHT, 9, ANSWER_KEY_TOO_LENIENT);
  add(4, 30, 15, 1, 0.5, 1.5);
  answer("r", VERDICT_WRONG, 7, ANSWER_KEY_TOO_STRICT);
  add(5, 3, 0, 1, 0.5, 1.5);  // keys with a message, asked in 3 runs only
  answer("s", VERDICT_FAULT, 3, ANSWER_FLAG_NONE);
  add(6, 10, 10, 1, 0.5, 1.5);  // everyone right, but under the minimum of runs
  add(7, 30, 0, 1, 0.5, 1.5);   // nobody right: the sixth, left out
  std::vector<std::pair<int, std::string>> got;
  for (const ReportLead& lead : report_leads(l)) got.emplace_back(lead.question, lead.answer);
  std::vector<std::pair<int, std::string>> want = {{5, ""}, {4, "r"}, {3, "p"}, {3, "q"}, {2, ""}};
  EXPECT_EQ(got, want);
  // Nothing stands out: no lead at all, everyone right under the minimum
  // of runs included.
  l = LessonReport{};
  add(3, 30, 15, 1, 0.5, 1.5);
  add(6, STATS_MIN_RUNS - 1, STATS_MIN_RUNS - 1, 1, 0.5, 1.5);
  EXPECT_TRUE(report_leads(l).empty());
}

// Wrong answers first, then right ones; within each the most runs first.
TEST(Report, AnswersAreOrderedByHowManyRunsGaveThem) {
  ReportLogs logs;
  const char* given[] = {"p", "q", "q", "q", "r", "r", "а", "аа", "а"};
  for (int i = 0; i < 9; ++i)
    report_log_file(&logs, "OT" + std::to_string(i) + ".stu", run_file("L", {{1, given[i]}}, "плохо"), false);
  LessonReport r = lesson_report(logs);
  std::vector<std::string> order;
  for (const ReportAnswer& a : r.questions[0].answers) order.push_back(a.text);
  EXPECT_EQ(order, (std::vector<std::string>{"q", "r", "p", utf8_to_cp866("а"), utf8_to_cp866("аа")}));
}

TEST(Report, AKeysFaultIsTheVerdictAndAFlag) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "а"}}, "отлично"), false);
  std::string bytes = utf8_to_cp866("[1]\r\nВопрос $\r\nОбразец #\r\n\"а\" V\r\n");
  LessonReport r = report_lesson(logs.lessons[0], "L.alb", &bytes, 0);
  ASSERT_EQ(r.questions.size(), 1u);
  EXPECT_EQ(r.questions[0].answers[0].verdict, VERDICT_FAULT);
  EXPECT_EQ(r.questions[0].answers[0].message, utf8_to_cp866("ошибка нечетности в файле ключей в"));
  EXPECT_EQ(r.items[0].right, 0);
  std::vector<std::string> flags = report_question_flags(r, 0);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0], "ключи с ошибкой: ошибка нечетности в файле ключей в");
  EXPECT_EQ(flags[1], "мало данных (n < 20)");
}

// The report judges as the runner does: with the course folder's KURS.INI.
class SettingsReportFolder : public InTempDir {};

TEST_F(SettingsReportFolder, JudgesWithTheCourseSettings) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "А"}, {2, "Б"}, {3, "в"}}, "хорошо"), false);
  LessonReport exact = lesson_report(logs);
  ASSERT_TRUE(dir.write_file("KURS.INI", "keys-case = any\r\n"));
  LessonReport any = lesson_report(logs);
  ASSERT_EQ(exact.questions.size(), 3u);
  ASSERT_EQ(any.questions.size(), 3u);
  for (size_t q = 0; q < 3; ++q) {
    EXPECT_EQ(exact.questions[q].answers[0].verdict, q == 2 ? VERDICT_RIGHT : VERDICT_WRONG) << q;
    EXPECT_EQ(any.questions[q].answers[0].verdict, VERDICT_RIGHT) << q;
  }
  EXPECT_EQ(any.runs[0].score, 3);
}

TEST(Report, NoLessonFileLeavesEveryAnswerUnjudged) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("GONE", {{1, "а"}, {2, "б"}}, "отлично"), false);
  LessonReport r = report_lesson(logs.lessons[0], "", nullptr, ENOENT);
  EXPECT_TRUE(r.questions.empty());
  EXPECT_EQ(r.gone, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.finished, 1);
  std::string html = report_html(ReportPage{".", 1, 0, {r}, {}});
  EXPECT_NE(html.find("ответы оценить нечем"), std::string::npos);
}

// The grade today's keys give, by the runner's counting.
TEST(Report, RegradeCountsVisitsAsTheRunnerDoes) {
  std::map<int, RegradeQuestion> params = {
      {1, {3, true, false}}, {2, {0, false, false}}, {3, {0, true, false}}, {4, {3, false, false}}, {5, {0, false, true}}};
  struct Case {
    std::vector<int> questions;
    std::vector<bool> right;
    int self;
    Grade want;
    const char* why;
  } cases[] = {
      {{1, 2, 3}, {true, true, true}, 0, GRADE_EXCELLENT, "all right"},
      {{1, 1, 2, 3}, {false, true, true, true}, 0, GRADE_EXCELLENT, "a repetition that ends right counts right"},
      {{1, 3}, {false, true}, 0, GRADE_EXCELLENT, "the wrong answer that led by N to 3 is not counted"},
      {{1, 2}, {true, false}, 0, GRADE_FAIR, "wrong with '&' counts: 2 points of 2 answers"},
      {{1, 3, 3}, {true, false, false}, 0, GRADE_EXCELLENT, "wrong, self-assessment not credited: not counted"},
      {{1, 3}, {true, false}, 1, GRADE_GOOD, "a recorded credit: 3 points of 2 answers"},
      {{2, 1, 1}, {false, false, false}, 0, GRADE_POOR, "wrong twice at the end: no N taken, no credit left"},
      {{}, {}, 0, GRADE_POOR, "no answer"},
      {{4, 3}, {false, true}, 0, GRADE_EXCELLENT, "by N from a question that forbids self-assessment: not counted"},
      {{4, 3, 4}, {false, true, false}, 0, GRADE_FAIR, "its N taken once: the second wrong answer counts"},
      {{5, 3}, {false, true}, 0, GRADE_EXCELLENT, "keys with a message judge nothing: 2 points of 1 answer"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_regrade(c.questions, c.right, params, c.self), c.want) << c.why;
}

TEST(Report, RunsRecordedOtherwiseAreCounted) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "а"}, {2, "б"}, {3, "в"}}, "отлично", 3), false);
  report_log_file(&logs, "OT2.stu", run_file("L", {{1, "а"}, {2, "б"}, {3, "в"}}, "плохо", 0, 0, 3), false);
  LessonReport r = lesson_report(logs);
  EXPECT_EQ(r.regraded, 1);
  EXPECT_FALSE(r.runs[0].regraded);
  EXPECT_TRUE(r.runs[1].regraded);
  EXPECT_EQ(r.runs[0].points, 6);
  // 2 right and 1 self-assessed (right counts it too): 2 x 2 + 1 = 5 points.
  report_log_file(&logs, "OT3.stu", run_file("L", {{1, "а"}, {2, "б"}, {3, "x"}}, "отлично", 3, 1), false);
  r = lesson_report(logs);
  bool found = false;
  for (const ReportRun& run : r.runs)
    if (run.file == "OT3.stu") {
      found = true;
      EXPECT_EQ(run.points, 5);
    }
  EXPECT_TRUE(found);
}

TEST(Report, CsvAndPageEscapeWhatTheFilesHold) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("L", {{1, "<b>&\"а\"</b>"}}, "отлично"), false);
  LessonReport r = lesson_report(logs);
  std::string csv = report_csv({r});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "Занятие,Вопрос,n,Верных,Лёгкость,Лёгкость от,Лёгкость до,r,r от,r до,Различение,Различение от,"
            "Различение до,Трудность,Трудность от,Трудность до,Отметки");
  // Too few runs for any other flag; undefined figures are empty cells.
  EXPECT_NE(csv.find("\r\nL,1,1,1,1.0000,0.2065,1.0000,,,,,,,,,,мало данных (n < 20)\r\n"), std::string::npos) << csv;
  std::string html = report_html(ReportPage{"курс", 1, 0, {r}, {}});
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;а&quot;&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // Made twice, the page is the same bytes.
  EXPECT_EQ(html, report_html(ReportPage{"курс", 1, 0, {r}, {}}));
}

TEST(Report, AnswersOfOneRunPastTheTwentiethAreSummedUp) {
  ReportLogs logs;
  for (int i = 0; i < 25; ++i) {
    std::string text = "x" + std::to_string(i);
    report_log_file(&logs, "OT" + std::to_string(i) + ".stu", run_file("L", {{1, text.c_str()}}, "плохо"), false);
  }
  report_log_file(&logs, "OT98.stu", run_file("L", {{1, "а"}}, "отлично"), false);
  report_log_file(&logs, "OT99.stu", run_file("L", {{1, "а"}}, "отлично"), false);
  LessonReport r = lesson_report(logs);
  ASSERT_EQ(r.questions[0].answers.size(), 26u);  // every answer is in the figures
  std::string html = report_html(ReportPage{".", 27, 0, {r}, {}});
  EXPECT_NE(html.find("и ещё 5 разных ответов, каждый от одного студента: верных 0, неверных 5"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"a\">а<td>2<td class=\"r\">верно"), std::string::npos);  // given twice: shown
}

TEST(Report, LessonsOfCyrillicNamesGetAnchorsOfTheirOwn) {
  ReportLogs logs;
  report_log_file(&logs, "OT1.stu", run_file("ПОЛЕ", {{1, "а"}}, "отлично"), false);
  report_log_file(&logs, "OT2.stu", run_file("СКАН", {{1, "а"}}, "отлично"), false);
  ASSERT_EQ(logs.lessons.size(), 2u);
  ReportPage page{".", 2, 0, {lesson_report(logs, 0), lesson_report(logs, 1)}, {}};
  std::string html = report_html(page);
  EXPECT_NE(html.find("<a href=\"#lesson-1\">ПОЛЕ</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#lesson-2\">СКАН</a>"), std::string::npos);
  EXPECT_NE(html.find("<section class=\"lesson\" id=\"lesson-2\"><h2>Занятие СКАН</h2>"), std::string::npos);
}

// Runs made by the runner's rules through the bundled lesson, judged with
// the keys they were made with: today's grade is the recorded one in every
// run, whichever branches, repetitions and self-assessments they took.
class ReportFolder : public InTempDir {};

TEST_F(ReportFolder, MadeUpRunsKeepTheirRecordedGrade) {
  std::string pole = file_bytes(source_path("course/POLE.alb"));
  std::vector<PoolAnswer> pool = report_runs_pool(file_bytes(source_path("docs/report-demo/POLE-answers.txt")));
  RunsOptions o;
  o.topic = "POLE";
  o.runs = 300;
  o.seed = 11;
  o.broken_off_percent = 10;
  ASSERT_TRUE(report_runs_write(pole, pool, o));
  ReportLogs logs;
  std::vector<ReadFailure> failures;
  report_log_folder(&logs, &failures);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(logs.lessons.size(), 1u);
  LessonReport r = report_lesson(logs.lessons[0], "POLE.alb", &pole, 0);
  EXPECT_EQ(r.finished + r.broken_off, 300);
  EXPECT_GT(r.broken_off, 0);
  EXPECT_GT(r.finished, 200);
  EXPECT_EQ(r.regraded, 0);
  bool branched = false;  // some run went by N or T, not only down the V chain
  for (const ReportTransition& t : r.transitions) branched = branched || (t.from > 0 && t.to > t.from + 1);
  EXPECT_TRUE(branched);
}

}  // namespace
