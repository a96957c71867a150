// Scripts for the test backends (scripted text screen, headless graphics):
// keys to deliver and clock changes between them. A program whose script is
// used up ends with PLATFORM_EXIT_SCRIPT_END, so a test can look at the
// screen and the files afterwards.
#pragma once
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/keys.h"

enum { PLATFORM_EXIT_SCRIPT_END = 75 };

enum ScriptStepKind { STEP_KEY, STEP_CLOCK };

struct ScriptStep {
  ScriptStepKind kind;
  Key key;         // STEP_KEY
  TimeOfDay time;  // STEP_CLOCK: the clock reads this from now on
};

using Script = std::vector<ScriptStep>;

// Builders for test scripts.
void script_key(Script* s, Key k);
void script_ext(Script* s, uint8_t scan);
// Every character of a UTF-8 text as one key (its CP866 byte; "\r" is Enter).
void script_text(Script* s, std::string_view utf8);
void script_clock(Script* s, int hour, int minute, int second);
