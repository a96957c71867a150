// edit_text: the screen side of the multi-line editor. The buffer logic is
// in edit_buffer.cpp; here each key's effect is drawn by comparing the text
// before and after it, so only changed rows are written.
#include "tutor/authoring/text_editor.h"

#include <cstring>

#include "platform/text/text_backend.h"
#include "platform/text/text_screen.h"
#include "tutor/authoring/edit_buffer.h"
#include "tutor/screen/screen_means.h"
#include "tutor/screen/yes_key.h"

enum { EDIT_FG = COLOUR_CYAN, EDIT_BG = COLOUR_BLACK, EDIT_END_MARK = 27 };

static void edit_help_line() {
  static constexpr auto K1 = cp866("КЛЮЧ");
  static constexpr auto T1 = cp866(" - Конец ввода,");
  static constexpr auto K2 = cp866("ВСТ");
  static constexpr auto T2 = cp866(" - Вставка пробела,");
  static constexpr auto K3 = cp866("Ф1");
  static constexpr auto T3 = cp866(" - Стирание строки,");
  static constexpr auto K4 = cp866("Ф2");
  static constexpr auto T4 = cp866(" - Копия строки");
  struct Piece { std::string_view text; bool key; };
  const Piece line[] = {{K1, true}, {T1, false}, {K2, true}, {T2, false},
                        {K3, true}, {T3, false}, {K4, true}, {T4, false}};
  text_locate(25, 1, false);
  for (const Piece& p : line) {
    text_set_colour(p.key ? COLOUR_BLACK : COLOUR_LIGHT_GREY, p.key ? COLOUR_LIGHT_GREY : COLOUR_BLACK);
    text_write(p.text);
  }
  text_set_colour(EDIT_FG, EDIT_BG);
}

// Screen row r (1-23) drawn from the buffer; rows past L are blank.
static void edit_draw_row(const EditBuffer& b, int r) {
  text_locate(r, 1, false);
  if (r <= b.lines) text_write(std::string_view(reinterpret_cast<const char*>(b.line[r - 1].cell), EDIT_CELLS));
  else text_write(std::string(EDIT_CELLS, ' '));
}

static bool edit_row_same(const EditBuffer& a, const EditBuffer& b, int r) {
  bool in_a = r <= a.lines, in_b = r <= b.lines;
  if (in_a != in_b) return false;
  if (!in_a) return true;
  return memcmp(a.line[r - 1].cell, b.line[r - 1].cell, EDIT_CELLS) == 0;
}

struct EditMark {
  int row, col;  // where the end-of-text mark was last drawn; 0 for none
};

static void edit_draw_mark(const EditBuffer& b, EditMark* m) {
  text_set_colour(EDIT_FG, EDIT_BG);
  if (m->row > 0) {
    text_locate(m->row, m->col, false);
    uint8_t under = m->row <= b.lines ? b.line[m->row - 1].cell[m->col - 1] : ' ';
    text_write_char(under);
  }
  m->row = b.lines;
  m->col = b.line[b.lines - 1].end + 1;
  text_locate(m->row, m->col, false);
  text_write_char(EDIT_END_MARK);
}

static bool edit_confirm_save() {
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  blank_row(25);
  text_locate(25, 1, true);
  text_write(cp866("Записать  [Д;Н] : "));
  return key_is_yes(text_read_key());
}

std::string edit_text(std::string* out) {
  static EditBuffer b, before;  // 23 x 80 cells twice: kept off the stack
  text_set_colour(EDIT_FG, EDIT_BG);
  text_clear();
  edit_init(&b);
  EditMark mark = {0, 0};
  edit_help_line();
  for (;;) {
    edit_draw_mark(b, &mark);
    text_locate(b.row, b.col, true);
    Key k = text_read_key();
    before = b;
    EditResult r = edit_key(&b, k);
    if (r == EDIT_BEEP) {
      // A character typed in column 79 is kept and shown before the beep.
      if (!edit_row_same(before, b, b.row)) edit_draw_row(b, b.row);
      text_beep();
      continue;
    }
    if (r == EDIT_ASK_SAVE) {
      if (edit_confirm_save()) break;
      edit_help_line();
      continue;
    }
    text_set_colour(EDIT_FG, EDIT_BG);
    for (int row = 1; row <= EDIT_MAX_LINES; ++row)
      if (!edit_row_same(before, b, row)) edit_draw_row(b, row);
    if (r == EDIT_HOME_LINE) edit_help_line();
  }
  for (int i = 1; i < b.lines; ++i) {
    *out += edit_line_text(b, i);
    *out += "\r\n";
  }
  text_set_colour(COLOUR_LIGHT_GREY, COLOUR_BLACK);
  return edit_line_text(b, b.lines);
}
