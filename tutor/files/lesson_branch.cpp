// The branch step of a lesson run: the wrong answer's turn, the counting of
// a visit's last answer, the next question.
#include "tutor/files/lesson_branch.h"

WrongTurn lesson_wrong_turn(BranchParams* p, bool n_visited) {
  if (p->value[PARAM_N] != 0 && !n_visited) return WRONG_TO_N;
  if (p->value[PARAM_P] > 0) {
    p->value[PARAM_P] -= 1;
    return WRONG_REPEAT;
  }
  return WRONG_FINAL;
}

void lesson_score_final(LessonCounters* c, KeysVerdict v, bool self_allowed, bool self_credited) {
  if (v == KEYS_RIGHT) {
    lesson_score_right(c);
  } else if (v == KEYS_WRONG) {
    if (!self_allowed) lesson_score_wrong(c);
    else if (self_credited) lesson_score_self_assessed(c);
  }
}

int lesson_next_question(const BranchParams& p, KeysVerdict v, const LessonCounters& c) {
  int t = p.value[PARAM_T], l = p.value[PARAM_L];
  if (v == KEYS_RIGHT && t != 0 && lesson_goes_harder(c)) return t;
  if (v == KEYS_WRONG && l != 0 && lesson_goes_easier(c)) return l;
  return p.value[PARAM_V];
}
