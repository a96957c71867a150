// The editor's keys acting on its text buffer.
#include "tutor/authoring/edit_buffer.h"
#include "platform/base/dosfile.h"

#include <cassert>
#include <cstring>

static void edit_blank(EditLine* l) {
  memset(l->cell, ' ', sizeof l->cell);
  l->end = 0;
}

void edit_init(EditBuffer* b) {
  for (EditLine& l : b->line) edit_blank(&l);
  b->lines = 1;
  b->row = b->col = 1;
  edit_blank(&b->clip);
  b->clip_full = false;
  b->slot = false;
}

std::string edit_line_text(const EditBuffer& b, int line) {
  assert(line >= 1 && line <= b.lines);
  const EditLine& l = b.line[line - 1];
  return std::string(reinterpret_cast<const char*>(l.cell), size_t(l.end));
}

// A blank line opened at `at` (1-based); it and the lines below move down.
static void edit_open_line(EditBuffer* b, int at) {
  assert(b->lines < EDIT_MAX_LINES);
  for (int i = b->lines; i >= at; --i) b->line[i] = b->line[i - 1];
  edit_blank(&b->line[at - 1]);
  ++b->lines;
}

// Line `at` taken out; the lines below move up.
static void edit_close_line(EditBuffer* b, int at) {
  for (int i = at; i < b->lines; ++i) b->line[i - 1] = b->line[i];
  edit_blank(&b->line[b->lines - 1]);
  --b->lines;
}

static EditResult edit_enter(EditBuffer* b) {
  if (b->lines == EDIT_MAX_LINES) return EDIT_BEEP;
  if (b->col != 1) {
    edit_open_line(b, b->row + 1);
    ++b->row;
  } else {
    edit_open_line(b, b->row);
  }
  return EDIT_HOME_LINE;
}

static void edit_next_line_start(EditBuffer* b) {
  if (b->row < b->lines) ++b->row;
  b->col = 1;
}

static EditResult edit_tab(EditBuffer* b) {
  int col = EDIT_TAB * ((b->col + EDIT_TAB) / EDIT_TAB) + 1;
  if (col >= EDIT_CELLS) edit_next_line_start(b);
  else b->col = col;
  return EDIT_DONE;
}

static EditResult edit_erase_line(EditBuffer* b) {
  EditLine* cur = &b->line[b->row - 1];
  b->clip = *cur;
  b->clip_full = true;
  edit_blank(cur);
  if (b->lines == 1 || b->row == b->lines) b->slot = true;
  else edit_close_line(b, b->row);
  return EDIT_HOME_LINE;
}

static EditResult edit_paste_line(EditBuffer* b) {
  if (!b->clip_full) return EDIT_BEEP;
  if (b->lines == EDIT_MAX_LINES && b->row == EDIT_MAX_LINES) {
    b->line[EDIT_MAX_LINES - 1] = b->clip;
  } else if (b->lines == EDIT_MAX_LINES) {
    return EDIT_BEEP;
  } else if (b->slot) {
    b->line[b->row - 1] = b->clip;
  } else {
    edit_open_line(b, b->row);
    b->line[b->row - 1] = b->clip;
  }
  b->slot = false;
  return EDIT_HOME_LINE;
}

static EditResult edit_insert_blank(EditBuffer* b) {
  EditLine* l = &b->line[b->row - 1];
  if (l->end + 1 >= EDIT_CELLS) return EDIT_BEEP;
  if (b->col < l->end) {
    // Cells from the cursor to column 79 move right; column 80's is lost.
    memmove(&l->cell[b->col], &l->cell[b->col - 1], size_t(EDIT_LAST_COL - b->col + 1));
    l->cell[b->col - 1] = ' ';
    ++l->end;
  }
  return EDIT_DONE;
}

static EditResult edit_backspace(EditBuffer* b) {
  EditLine* l = &b->line[b->row - 1];
  if (b->col >= 2 && l->end >= 2) {
    // Cells from the cursor to column 80 move left; column 80 keeps its own.
    // E shrinks only when the cell taken out was inside the typed part: a
    // blank taken out past the end (after Tab or Right) must not cut off the
    // last typed characters from what is saved.
    memmove(&l->cell[b->col - 2], &l->cell[b->col - 1], size_t(EDIT_CELLS - b->col + 1));
    if (b->col <= l->end) --l->end;
    --b->col;
  }
  return EDIT_DONE;
}

static EditResult edit_left(EditBuffer* b) {
  if (b->col > 1) {
    --b->col;
  } else {
    if (b->row > 1) --b->row;
    int e = b->line[b->row - 1].end;
    b->col = e == 0 ? 1 : e;
  }
  return EDIT_DONE;
}

static EditResult edit_right(EditBuffer* b) {
  if (b->col < EDIT_LAST_COL) ++b->col;
  else edit_next_line_start(b);
  return EDIT_DONE;
}

static EditResult edit_type(EditBuffer* b, uint8_t ch) {
  // A line feed would split the saved line and byte 1Ah would end the
  // lesson file for every reader, so neither goes into the text.
  if (ch == KEY_LF || ch == DOS_EOF_BYTE) return EDIT_BEEP;
  EditLine* l = &b->line[b->row - 1];
  l->cell[b->col - 1] = ch;
  if (b->col == EDIT_LAST_COL) return EDIT_BEEP;  // stored and shown, then the beep
  ++b->col;
  if (b->col > l->end) l->end = b->col;
  return EDIT_DONE;
}

static EditResult edit_key_raw(EditBuffer* b, Key k) {
  if (k.ch != 0) {
    switch (k.ch) {
      case KEY_ESC: return EDIT_ASK_SAVE;
      case KEY_ENTER: return edit_enter(b);
      case KEY_TAB: return edit_tab(b);
      case KEY_BACKSPACE: return edit_backspace(b);
      default: return edit_type(b, k.ch);
    }
  }
  switch (k.scan) {
    case SC_F1: return edit_erase_line(b);
    case SC_F2: return edit_paste_line(b);
    case SC_INS: return edit_insert_blank(b);
    case SC_HOME: return EDIT_HOME_LINE;
    case SC_END: {
      int e = b->line[b->row - 1].end;
      b->col = e == 0 ? 1 : e;
      return EDIT_DONE;
    }
    case SC_UP: if (b->row > 1) --b->row; return EDIT_DONE;
    case SC_DOWN: if (b->row < b->lines) ++b->row; return EDIT_DONE;
    case SC_LEFT: return edit_left(b);
    case SC_RIGHT: return edit_right(b);
    default: return EDIT_BEEP;
  }
}

EditResult edit_key(EditBuffer* b, Key k) {
  EditResult r = edit_key_raw(b, k);
  if (r == EDIT_HOME_LINE) b->col = 1;
  return r;
}
