// Reading a results file back: who, which lesson, every answer with its
// question number and time, and the totals when the run reached its end.
// The reader follows the layout the writer makes (results_file.h), so a
// student's answer that happens to hold a label ("оценка: ...") stays an
// answer; an answer that holds a line feed comes back whole.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct ResultsAnswer {
  int question;      // as logged (1-9999)
  std::string time;  // "hh:mm:ss" as logged
  std::string text;  // CP866, exactly as typed
};

struct ResultsRecord {
  bool has_surname = false, has_topic = false;
  std::string surname;  // CP866, as typed
  std::string topic;    // the lesson name
  std::vector<ResultsAnswer> answers;
  bool has_totals = false;  // the summary lines are there (the run ended)
  std::string grade;        // the grade word as written
  double right = 0, self_assessed = 0, wrong = 0;
  bool has_minutes = false;  // line 12 is left out after midnight
  double minutes = 0;
};

// Takes the lines of one file (without their CR LF) one by one.
struct ResultsReader {
  ResultsRecord* out;
  int state = 0;             // where the reader is in the layout
  ResultsAnswer* open = nullptr;  // the answer whose lines are being read
};
void results_reader_start(ResultsReader* r, ResultsRecord* out);
void results_reader_line(ResultsReader* r, std::string_view line);

// A whole file's text (CP866, CR LF lines, up to byte 1Ah).
void results_parse(std::string_view text, ResultsRecord* out);
