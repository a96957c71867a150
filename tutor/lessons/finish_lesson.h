// The end-of-lesson screen and the summary of the results file.
#pragma once
#include "platform/base/clock.h"
#include "tutor/files/lesson_counters.h"
#include "tutor/files/results_file.h"

// (60h + m) now minus the same of start; seconds ignored; negative over midnight.
int elapsed_minutes(TimeOfDay start, TimeOfDay now);
// Shows the grade screen, writes lines 7-12 and closes the results file,
// waits for a key. False when writing failed (error_display has run).
bool finish_lesson(const LessonCounters& c, TimeOfDay start, ResultsFile* rf);
