// tutor-course's command line: check, import, export, grades, answers, report.
#pragma once

// Runs one command; returns the exit status: 0 clean, 1 findings or a
// failure (said on standard error), 2 a usage error.
int course_main(int argc, char** argv);
