// The text of the multi-line editor as a plain record, and what each key
// does to it. The screen side (edit_text) draws the record after each key.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/keys.h"

enum {
  EDIT_MAX_LINES = 23,  // screen rows 1-23 hold the text
  EDIT_CELLS = 80,      // cells of a line; the cursor reaches column 79
  EDIT_LAST_COL = 79,
  EDIT_TAB = 8,
};

struct EditLine {
  uint8_t cell[EDIT_CELLS];  // cell[0] is column 1
  int end;                   // E: 0 when nothing was typed, else one past the furthest character
};

struct EditBuffer {
  EditLine line[EDIT_MAX_LINES];  // line[0] is line 1
  int lines;                      // L, 1..23
  int row, col;                   // cursor, 1-based
  EditLine clip;
  bool clip_full;  // an F1 has filled the clipboard in this call
  bool slot;       // the line erased by F1 stayed in place as an empty line
};

enum EditResult {
  EDIT_DONE,        // handled
  EDIT_BEEP,        // refused: beep, nothing changed
  EDIT_HOME_LINE,   // handled; the column went to 1 and the key-help line is drawn again
  EDIT_ASK_SAVE,    // Esc: ask whether to save
};

void edit_init(EditBuffer* b);
EditResult edit_key(EditBuffer* b, Key k);
// The saved form of a line: its first E cells.
std::string edit_line_text(const EditBuffer& b, int line);
