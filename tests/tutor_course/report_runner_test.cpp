// The report's regrade held to the runner itself: runs played through
// tutor's own run_lesson on the scripted screen (right answers, a repetition,
// a wrong-answer branch, the harder question, self-assessment credited and
// not, keys that end in a message), their results files read by the report
// with the same lesson: every run's grade by today's keys is the one the
// runner recorded, and its points are the runner's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/cp866.h"
#include "tests/support/child_run.h"
#include "tests/tutor_lessons/lesson_run_kit.h"
#include "tutor-course/report_data.h"
#include "tutor/files/lesson_counters.h"
#include "tutor/files/results_read.h"

namespace {

// Question 1 goes by N to 3 on a wrong answer and may be repeated once
// (but N comes first); 2 forbids self-assessment and leads to 5 when the
// ratio is above 0.8; 3's keys end in a message ("в" V: an operator at the
// end) and forbid self-assessment; 4 may be repeated once; 5 forbids
// self-assessment.
const char LESSON[] =
    "[1] 2V 3N 1P\nВопрос один $\nОбразец #\n\"а\"\n"
    "[2] 3V 5T\nВопрос два $\nОбразец #\n\"б\" &\n"
    "[3] 4V\nВопрос три $\nОбразец #\n\"в\" V &\n"
    "[4] 5V 1P\nВопрос четыре $\nОбразец #\n\"г\"\n"
    "[5]\nВопрос пять $\nОбразец #\n\"д\" &\n";

// One step of a scripted run: an answer and what the runner does after it.
enum After { KEY, REPEAT, SELF_CREDITED, SELF_NOT };
struct Step {
  const char* answer;
  After after;
};

Script script_of(const std::vector<Step>& steps) {
  Script s;
  script_clock(&s, 9, 0, 0);
  for (const Step& st : steps) {
    type_answer(&s, st.answer);
    if (st.after == REPEAT) continue;
    if (st.after == SELF_CREDITED || st.after == SELF_NOT) {
      script_clock(&s, 9, 1, st.after == SELF_CREDITED ? 10 : 45);  // the seconds decide
      script_text(&s, "да\r");
    }
    any_key(&s);  // the score box
  }
  any_key(&s);  // the end of the lesson
  return s;
}

TEST(ReportAgainstTheRunner, TodaysGradeIsTheRecordedOneForRunsOfTheRunner) {
  struct Run {
    std::vector<Step> steps;
    const char* what;
  } runs[] = {
      {{{"а", KEY}, {"б", KEY}, {"д", KEY}}, "right throughout, by T from 2 to 5"},
      {{{"x", KEY}, {"x", KEY}, {"x", REPEAT}, {"x", SELF_CREDITED}, {"x", KEY}},
       "by N to 3, keys with a message, a credited self-assessment, a wrong answer counted"},
      {{{"а", KEY}, {"x", KEY}, {"x", KEY}, {"г", KEY}, {"д", KEY}}, "a wrong answer without self-assessment counted"},
      {{{"x", KEY}, {"в", KEY}, {"x", REPEAT}, {"x", SELF_NOT}, {"x", KEY}}, "a repetition, self-assessment not credited"},
      {{{"а", KEY}, {"x", KEY}, {"в", KEY}, {"x", REPEAT}, {"г", KEY}, {"д", KEY}}, "a repetition that ends right"},
  };
  ReportLogs logs;
  std::vector<ResultsRecord> recorded;
  for (size_t i = 0; i < sizeof runs / sizeof runs[0]; ++i) {
    SCOPED_TRACE(runs[i].what);
    TempDir dir;
    ASSERT_TRUE(dir.write_file("L.alb", cp866_crlf(LESSON)));
    LessonRunOutcome out = run_lesson_script(dir, "L", script_of(runs[i].steps));
    ASSERT_EQ(out.status, 0) << out.output;
    ResultsRecord rec;
    results_parse(out.results, &rec);
    ASSERT_TRUE(rec.has_totals) << cp866_to_utf8(out.results);
    recorded.push_back(rec);
    report_log_file(&logs, "OT" + std::to_string(i) + ".stu", out.results, false);
  }
  ASSERT_EQ(logs.lessons.size(), 1u);
  std::string lesson = cp866_crlf(LESSON);
  LessonReport r = report_lesson(logs.lessons[0], "L.alb", &lesson, 0);
  ASSERT_EQ(r.finished, int(recorded.size()));
  EXPECT_EQ(r.regraded, 0);
  // The grades the runs got are not all the same: the check has teeth.
  std::vector<std::string> grades;
  for (const ResultsRecord& rec : recorded) grades.push_back(rec.grade);
  std::sort(grades.begin(), grades.end());
  EXPECT_GE(std::unique(grades.begin(), grades.end()) - grades.begin(), 3);
  for (const ReportRun& run : r.runs) {
    SCOPED_TRACE(run.file);
    EXPECT_FALSE(run.regraded) << "recorded " << cp866_to_utf8(run.grade) << ", today "
                               << cp866_to_utf8(grade_word(run.today));
    int i = std::stoi(run.file.substr(2));
    const ResultsRecord& rec = recorded[size_t(i)];
    EXPECT_EQ(run.points, 2 * rec.right - rec.self_assessed);
  }
}

}  // namespace
