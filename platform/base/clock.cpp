// Time of day from the system clock, or a fixed time set by a test.
#include "platform/base/clock.h"

#include <ctime>

static bool g_clock_fixed = false;
static TimeOfDay g_clock_fixed_time;

TimeOfDay clock_now() {
  if (g_clock_fixed) return g_clock_fixed_time;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  TimeOfDay t;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  t.hundredths = int(ts.tv_nsec / 10000000);
  return t;
}

void clock_override(const TimeOfDay* t) {
  g_clock_fixed = t != nullptr;
  if (t) g_clock_fixed_time = *t;
}

double clock_seconds_since_midnight() {
  TimeOfDay t = clock_now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}
