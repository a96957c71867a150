// The lesson report as one self-contained HTML page (no script, no fetched
// font or style, inline SVG, a print style sheet) and its per-question
// table as CSV.
#pragma once
#include <string>
#include <vector>

#include "tutor-course/report_data.h"

struct ReportPage {
  std::string folder;  // UTF-8, as the teacher named it ("." for the current one)
  int files = 0;       // results files read
  int unnamed = 0;     // of them without a topic line
  std::vector<LessonReport> lessons;
  std::vector<ReadFailure> skipped;  // results files that could not be read, with why
};

std::string report_html(const ReportPage& page);

// Lesson, question, n, right, facility and its interval, correlation and
// its interval (empty unless every run was asked the same questions),
// discrimination, difficulty and their intervals, flags: RFC 4180, UTF-8, CR LF rows, a header row.
std::string report_csv(const std::vector<LessonReport>& lessons);

