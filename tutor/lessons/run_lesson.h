// Runs one lesson for a signed-in student; the results file is open and
// holds the surname and topic lines. Returns when the lesson has ended (the
// results file is then closed) or was broken off by a report on rows 23-25.
#pragma once
#include <string_view>

#include "tutor/files/results_file.h"

void run_lesson(std::string_view lesson_name, ResultsFile* rf);
