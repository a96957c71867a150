// The multi-line editor for a question text or a model answer.
#pragma once
#include <string>

#include "platform/base/dosfile.h"

// Runs the editor on an empty text over the whole screen. When the teacher
// saves, lines 1 to L-1 are appended to `out` (each its typed cells and CR LF) and
// the last line is returned for the caller to end with its mark. Leaves
// the colours light grey on black.
std::string edit_text(std::string* out);
