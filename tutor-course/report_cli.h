// tutor-course report: how each question of a lesson worked, as one HTML
// page and, on request, its per-question table as CSV.
#pragma once
#include "platform/base/command_line.h"

// Returns the exit status (0, 1 a failure said on standard error, 2 a
// usage error).
int course_report(const CliParse& args);
