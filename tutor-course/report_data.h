// The figures of the lesson report, gathered from the results files of a
// course folder and judged with today's keys of each lesson.
//
// A results file records each answer as typed, in the order asked, and the
// run's totals at its end, but no verdict per answer. So every figure here
// judges the recorded answers again with today's keys (keys_evaluate, as
// the runner's check_answer does); a question asked again counts once per
// run in the figures, with its last answer, while the answer tables show
// every try; the order of the questions in a file shows which way the run
// went. No figure depends on the files' names or their order: the finished
// runs are taken in the order of what they hold.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tutor-course/course_results.h"
#include "tutor-course/item_response.h"
#include "tutor-course/item_stats.h"
#include "tutor/files/lesson_counters.h"

// ---------------------------------------------------------------------------
// The runs as read

enum RunState { RUN_FINISHED, RUN_UNDER_WAY, RUN_BROKEN_OFF };

struct RunLog {
  std::string file;
  RunState state = RUN_FINISHED;
  std::string surname;  // CP866
  std::string grade;    // CP866, as recorded
  double right = 0, self_assessed = 0, wrong = 0;
  std::vector<std::pair<int, int>> answers;  // (question, answer id of that question) in the order asked
};

struct LessonLog {
  std::string name;  // CP866, as the first results file names it
  std::vector<RunLog> runs;
  // The distinct answers of each question, by id.
  std::map<int, std::vector<std::string>> texts;
  std::map<int, std::unordered_map<std::string, int>> ids;
};

struct ReportLogs {
  std::vector<LessonLog> lessons;  // in the order first seen
  int unnamed = 0;                 // results files without a topic line
};

// One results file's bytes into the logs. `locked`: a tutor still holds
// the file (a run under way when it has no totals).
void report_log_file(ReportLogs* logs, const std::string& file, std::string_view bytes, bool locked);

// Every "*.STU" of the current folder; failures listed as `answers` does.
void report_log_folder(ReportLogs* logs, std::vector<ReadFailure>* failures);

// ---------------------------------------------------------------------------
// One lesson's report

enum AnswerFlag { ANSWER_FLAG_NONE, ANSWER_KEY_TOO_STRICT, ANSWER_KEY_TOO_LENIENT };

// The key flags: an answer judged wrong whose runs are like those judged
// right, or one judged right whose runs are like those judged wrong. Their
// mean ability (from the other questions) is set against the midpoint
// between the mean of the runs judged right and that of the runs judged
// wrong, the answer's own runs left out of both: "too strict" when the 95 %
// interval of the difference lies wholly above 0, "too lenient" when wholly
// below. Like every flag, only for a question asked in at least
// STATS_MIN_RUNS finished runs.
AnswerFlag report_answer_flag(AnswerVerdict verdict, const Interval& difference);
constexpr double ANSWER_FLAG_Z = STATS_Z95;

// Thirds of the runs asked a question, by their ability from the other
// questions: each run's mid-rank (runs of equal ability share the mean of
// their ranks, so a tie never splits) counted from below and from above; a
// run within the first n/3 from below is in the lower third (0), within the
// first n/3 from above in the upper one (2), the others in the middle (1).
// Nothing here looks at the runs' order.
void report_thirds(const std::vector<double>& ability, std::vector<int>* third);

struct ReportAnswer {
  std::string text;  // CP866, as typed
  int runs = 0;      // finished runs that gave it (at any try)
  int first = 0;     // times it was a visit's first try, in finished runs
  int later = 0;     // times it was a repeated try
  AnswerVerdict verdict = VERDICT_NO_QUESTION;
  std::string message;       // CP866 keys message for VERDICT_FAULT
  int thirds[3] = {0, 0, 0};  // of `runs`: lower, middle, upper third by ability from the other questions
  // 95 % interval of the mean ability of `runs` less the midpoint of the
  // others judged right and judged wrong (none without a fit)
  Interval ability;
  AnswerFlag flag = ANSWER_FLAG_NONE;
};

struct ReportQuestion {
  int number = 0;
  std::string heading;  // CP866: the first lines of its text, joined by blanks
  std::string keys;     // CP866: the keys text as written, blanks at the ends taken off
  int keys_line = 0;    // line of the keys text in the lesson file
  std::vector<ReportAnswer> answers;  // wrong first, most frequent first
  double mean_ability = 0;  // of the runs asked it, from the other questions
};

struct ReportTransition {
  int from, to;  // question numbers; REPORT_START / REPORT_END at the ends
  int runs;      // how many times the finished runs went this way
};
enum { REPORT_START = 0, REPORT_END = -1 };

struct ReportRun {
  std::string file, surname;  // surname CP866
  int score = 0;              // questions today's keys judge right
  std::string grade;          // CP866, as recorded
  double points = 0;          // recorded: 2 per right answer, 1 per self-assessed
  Grade today = GRADE_POOR;   // the grade today's keys give the same answers
  bool regraded = false;      // today's grade differs from the recorded one
  double ability = 0;         // EAP (standard deviations of the class)
  // For a regraded run: the answers (question, text) whose verdict, judged
  // as it must have been then, gives back the recorded grade.
  std::vector<std::pair<int, std::string>> changed_by;
};

struct LessonReport {
  std::string name;         // CP866
  std::string lesson_file;  // the lesson file read; empty when there is none
  int lesson_error = 0;     // errno of reading it (ENOENT: no such lesson)
  bool judged = false;      // today's lesson has questions to judge with
  int finished = 0, under_way = 0, broken_off = 0;
  int broken_before_first = 0;  // broken off before any answer
  std::vector<std::pair<int, int>> broken_at;  // (question last answered, runs broken off there), by question
  std::vector<ReportQuestion> questions;  // today's lesson's questions that were asked
  std::vector<int> gone;    // questions answered that today's lesson no longer has
  ItemMatrix matrix;        // finished runs x questions
  std::vector<ItemFigures> items;
  ScaleFigures scale;
  IrtFit fit;               // the response model over the same table
  bool same_questions = false;  // every finished run was asked every question: item-rest figures hold
  std::vector<ReportRun> runs;  // the finished runs, in the order of the matrix
  std::vector<ReportTransition> transitions;
  int regraded = 0;          // runs today's keys grade otherwise than recorded (0 when not judged)
  int max_score = 0;         // questions of the lesson asked in any run
};

// The report of one lesson from its logs and today's lesson file (nullptr:
// the lesson file could not be read; `lesson_error` says why). Without
// questions to judge with nothing is regraded.
LessonReport report_lesson(const LessonLog& log, const std::string& lesson_file,
                           const std::string* lesson_bytes, int lesson_error);

// The grade that a run's answers earn with today's keys: each visit of a
// question (answers to it in a row) counts by its last answer as the runner
// counts it: right 2 points and one counted answer; wrong one counted answer
// when the keys forbid self-assessment ("&"), none when a wrong-answer
// branch (N) led on to the next question; the recorded self-assessment
// credits (1 point, one counted answer each) go to the first wrong visits
// that allowed self-assessment; a question whose keys end in a message
// counts nothing, as the runner judges nothing there. `right[i]` is today's
// verdict of answer i.
struct RegradeQuestion {
  int n = 0;               // its N branch
  bool self_allowed = true;
  bool faulty = false;     // its keys give a message whatever the answer
};
Grade report_regrade(const std::vector<int>& questions, const std::vector<bool>& right,
                     const std::map<int, RegradeQuestion>& params, int self_assessed);
