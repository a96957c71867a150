// The grade list as a spreadsheet workbook (.xlsx): one sheet of runs with
// typed cells, so a spreadsheet of any locale opens it without an import
// dialogue and sorts the numbers and dates as numbers and dates.
#pragma once
#include <string>
#include <vector>

#include "tutor-course/course_results.h"

// The sheet's columns: topic, surname, grade (text), minutes, right, wrong,
// self-assessed (numbers, empty where the run has none), file (text), and
// the date and time of the file's last change (a date-time cell shown as
// yyyy-mm-dd hh:mm:ss in local time). The header row is bold, frozen and
// carries a filter.
//
// Writes the workbook to `path`, replacing a file of that name in one step
// (a failure leaves the old file as it was). False with *cause saying why:
// the system's error text or the workbook library's.
bool grades_xlsx(const std::vector<GradeEntry>& entries, const std::string& path, std::string* cause);
