/*
 * Checks that scripted input turns UTF-8 text, extended keys and clock settings into steps in the
 * order they were added, and that the clock can be fixed and released.
 */
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/script.h"

namespace {

// Д is two bytes in the source but one CP866 key, 84h, so seven bytes give six steps. Its scan
// code 26h is that of the L key, where the Russian layout has Д.
TEST(Script, TextBecomesCp866KeysWithTheirScanCodes) {
  Script s;
  script_text(&s, "aZ1Д\r\x1b");
  ASSERT_EQ(s.size(), 6u);
  const Key want[] = {{'a', 0x1E}, {'Z', 0x2C}, {'1', 0x02}, {0x84, 0x26}, {13, SC_ENTER}, {27, SC_ESC}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].kind, STEP_KEY);
    EXPECT_EQ(s[i].key.ch, want[i].ch);
    EXPECT_EQ(s[i].key.scan, want[i].scan);
  }
}

// Н shares a key with Y, and Т with N, so the scan code gives the same answer in either layout and
// case.
TEST(Script, YesAndNoKeysOfBothLayouts) {
  Script s;
  script_text(&s, "yYнНnNтТ");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[size_t(i)].key.scan, SC_Y) << i;
  for (int i = 4; i < 8; ++i) EXPECT_EQ(s[size_t(i)].key.scan, SC_N) << i;
}

TEST(Script, ExtendedKeysAndClockSteps) {
  Script s;
  script_ext(&s, SC_DOWN);
  script_clock(&s, 12, 34, 56);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(key_is_ext(s[0].key, SC_DOWN));
  EXPECT_EQ(s[1].kind, STEP_CLOCK);
  EXPECT_EQ(s[1].time.hour, 12);
  EXPECT_EQ(s[1].time.minute, 34);
  EXPECT_EQ(s[1].time.second, 56);
}

TEST(Clock, OverrideFixesTheTimeAndCanBeLifted) {
  TimeOfDay t{23, 59, 58, 50};
  clock_override(&t);
  TimeOfDay now = clock_now();
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_EQ(now.second, 58);
  // The 50 hundredths count as half a second: 82800 + 3540 + 58.5 = 86398.5.
  EXPECT_DOUBLE_EQ(clock_seconds_since_midnight(), 23 * 3600 + 59 * 60 + 58.5);
  // The override lasts until it is lifted; after this the time is real, so only ranges can be
  // checked.
  clock_override(nullptr);
  now = clock_now();
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.second, 59);
  EXPECT_LE(now.hundredths, 99);
  double s = clock_seconds_since_midnight();
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
}

}  // namespace
