// Time of day for results-file names, answer logs, lesson times and the
// random seed. Tests replace the real clock with a fixed time.
#pragma once
#include <cstdint>

struct TimeOfDay {
  int hour;        // 0-23
  int minute;      // 0-59
  int second;      // 0-59
  int hundredths;  // 0-99
};

TimeOfDay clock_now();
// Fixed time for tests and scripts; nullptr returns to the real clock.
void clock_override(const TimeOfDay* t);
// Seconds since midnight with hundredths, as the PC's timer gave them; the
// labs seed their random generators from it.
double clock_seconds_since_midnight();
