// The lesson report's question table as CSV, for a spreadsheet.
#pragma once
#include <string>
#include <vector>

#include "tutor-course/report_data.h"

// Lesson, question, n, right, facility and its interval, correlation and
// its interval (empty unless every run was asked the same questions),
// discrimination, difficulty and their intervals, flags: RFC 4180, UTF-8,
// CR LF rows, a header row.
std::string report_csv(const std::vector<LessonReport>& lessons);
