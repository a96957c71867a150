// The lesson report as one self-contained HTML page (no script, no fetched
// font or style, inline SVG, a print style sheet); its question table as
// CSV is in report_csv.h.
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

