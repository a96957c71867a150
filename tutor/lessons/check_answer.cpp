// check_answer and self_assessment: the screen side of answer evaluation.
#include "tutor/lessons/check_answer.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/text/text_screen.h"
#include "tutor/screen/line_input.h"
#include "tutor/screen/screen_means.h"

enum { SELF_ASSESSMENT_REPLY_MAX = 79, SELF_ASSESSMENT_LAST_CREDITED_SECOND = 30 };

KeysVerdict check_answer(std::string_view keys, std::string_view answer, int question, KeysMatch match) {
  KeysResult r = keys_evaluate(keys, answer, match);
  if (r.verdict == KEYS_FAULT) {
    put_at(24, 1, COLOUR_BLACK, COLOUR_LIGHT_GREY, keys_fault_message(r.fault, question));
  }
  return r.verdict;
}

bool self_assessment(int row, int column) {
  text_locate(row, column, true);
  text_newline();
  text_write(cp866("как вы считаете, ваш ответ правилен?: "));
  // The reply stays on its row: echo running past column 80 would scroll the
  // text area under the field. A full reply beeps at further characters
  // until Enter, so a long reply never spills into the score box or the
  // next question's answer. The reply itself is never looked at.
  int reply_row = text_cursor_row(), reply_col = text_cursor_col();
  read_reply(reply_row, reply_col, std::min<int>(SELF_ASSESSMENT_REPLY_MAX, TEXT_COLS - reply_col));
  return clock_now().second <= SELF_ASSESSMENT_LAST_CREDITED_SECOND;
}
