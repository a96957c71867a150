// Reports over the results files of a course folder: the grade list as a
// table or CSV, and the key-tuning report that judges every recorded answer
// of a lesson again with today's keys.
#pragma once
#include <string>
#include <vector>

#include "tutor-course/course_folder.h"
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_file.h"
#include "tutor/files/results_read.h"

struct GradeEntry {
  std::string file;     // the name in the folder
  long long mtime = 0;  // last change, seconds since 1970
  bool in_progress = false;  // a tutor still writes it (holds its lock)
  ResultsRecord record;
};

// Every results file ("*.STU") of the current folder, oldest first (by the
// time of its last change, then by name). Files that cannot be read are
// left out and listed in *failures.
std::vector<GradeEntry> read_grade_entries(std::vector<ReadFailure>* failures);

// The grade of a row, UTF-8: the grade word as written; "идет" for a run
// under way, "прерван" for one broken off (no totals, no tutor holding it).
std::string grade_word(const GradeEntry& e);

// The rows: topic, surname, grade (grade_word), minutes, right, wrong, self-assessed,
// file, date, time. UTF-8. CSV (RFC 4180, CR LF rows, a header row) with
// all of them, or an aligned text table of at most GRADES_TABLE_WIDTH
// characters a row: short headings, "удовл." for "удовлетворительно", the
// date as DD.MM.YY without the time (the file's name holds the time of the
// sign-in), and a topic or surname too long cut with "…".
enum { GRADES_TABLE_WIDTH = 80 };
std::string grades_csv(const std::vector<GradeEntry>& entries);
std::string grades_table(const std::vector<GradeEntry>& entries);

// The key-tuning report.
enum AnswerVerdict { VERDICT_WRONG, VERDICT_FAULT, VERDICT_RIGHT, VERDICT_NO_QUESTION };

struct AnswerRow {
  int question;
  std::string answer;  // CP866, as typed
  int runs;            // how many results files hold it for this question
  AnswerVerdict verdict;
  std::string message;  // CP866: the key checker's message for VERDICT_FAULT
  // Runs in which the way the runner went on shows how it judged this
  // answer then (with today's branches of the question): right when it
  // went to the harder question T, wrong when it asked the question again
  // (P) or went to N or L; V and the end of the lesson do not tell.
  int then_right = 0, then_wrong = 0;
};

// The runs in which the runner judged a row's answer otherwise than
// today's keys do (0 for a keys fault or no such question).
int answer_judged_otherwise(const AnswerRow& r);

// How the runner judged an answer to question q, from the question asked
// next (0 when the run ended there), with q's branches: VERDICT_RIGHT,
// VERDICT_WRONG, or VERDICT_NO_QUESTION when the path does not tell.
AnswerVerdict answer_verdict_then(int q, const BranchParams& p, int next);

struct AnswerReport {
  std::vector<int> questions;  // in the lesson's order; questions no longer in it after
  std::vector<AnswerRow> rows; // by question, then wrong first, most frequent first
  int files = 0;               // results files of the lesson
};

// Judges every answer recorded for `lesson_name` (no regard to case) in the
// results files of the current folder with the keys of `lesson_bytes`,
// terms matched as `match` says (the course's settings).
AnswerReport answers_report(const std::string& lesson_name, const std::string& lesson_bytes, KeysMatch match,
                            std::vector<ReadFailure>* failures);
std::string answers_csv(const AnswerReport& r);
// The table: for each question its number and first line of text (the
// first that is not a pause line), then "FILE:LINE: keys: ..." with the
// keys text and the line it begins on in the lesson (named `lesson_file`
// there, so an editor jumps to it), then its answers.
std::string answers_table(const AnswerReport& r, const std::string& lesson_bytes, const std::string& lesson_file);
const char* verdict_word(AnswerVerdict v);
