// What the lesson runner prints: pieces of lesson text with their pause
// marks, and the score box in the top right corner.
#pragma once
#include <string_view>

#include "platform/base/clock.h"
#include "tutor/files/lesson_counters.h"

// Prints a piece of question text or model answer at the cursor in the
// colours in effect, teletype fashion: each line ended by CR LF is followed
// by a line break, the last part without one is not. After a pause line a
// line break and wait_key (Esc ends the program).
void print_text(std::string_view text);

// The score box: draw_box(1, 63, 79, 4) in 14 on 0, the points on row 2 and
// the minutes since `start` on row 3 (nothing for a negative time, as after
// midnight), then colours 11 on 0 and a wait for any key (Esc included).
void show_status(const LessonCounters& c, TimeOfDay start);
