// The frame of the scanning laboratory: the console title, the start of
// the graphics screen, the fixed screen and the stages of the exercise.
#pragma once

// The code printed with "Error code =" when the graphics screen cannot be
// started (the platform gives a message, not a number).
enum { SCAN_GRAPHICS_ERROR_CODE = -2 };

void scanlab_title();
// The whole program. Returns 1 when the graphics screen cannot be started;
// otherwise the program ends inside (status 0 after the summary or on the
// exit key).
int scanlab_main();
