// A course folder as tutor-course's commands go over it: its lessons and
// its results files listed once, in one place, and a results file read
// with the runner's own reader (tutor/files).
#pragma once
#include <string>
#include <vector>

#include "tutor/files/results_read.h"

// A file of the folder that could not be read, and why (an errno); "."
// when the folder itself could not be listed.
struct ReadFailure {
  std::string file;
  int err;
};

struct CourseFolder {
  std::vector<std::string> lessons;  // every "*.ALB" (any case), the catalogue among them, by name
  std::vector<std::string> results;  // every "*.STU", by name
  int lessons_err = 0;               // errno of a listing that failed (its list is then empty)
  int results_err = 0;
};

// The lessons and results files of the current folder.
CourseFolder course_folder_gather();

// One results file read line by line into the runner's results reader;
// false with *err set when it cannot be read. With `lesson` set, reading
// stops once the topic line names another lesson (*other_lesson then true).
bool course_results_read(const std::string& name, ResultsRecord* rec, int* err, const std::string* lesson = nullptr,
                         bool* other_lesson = nullptr);
