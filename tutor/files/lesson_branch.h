// The branch rules of a lesson run over one question's parameters: where a
// wrong answer leads before it counts, how the last answer of a visit
// counts, and which question comes after it. tutor's runner follows them
// with its screens; tutor-course's report replays recorded runs through
// the same rules.
#pragma once
#include "tutor/files/answer_keys.h"
#include "tutor/files/lesson_counters.h"
#include "tutor/files/lesson_file.h"

enum WrongTurn {
  WRONG_TO_N,    // on to N, nothing counted; N counts as visited from then on
  WRONG_REPEAT,  // the same question again, nothing counted; P is one less
  WRONG_FINAL,   // the model answer, then the answer counts (lesson_score_final)
};

// After a wrong answer: N when it is set and has not been reached by an N
// branch yet (`n_visited`), else a repetition while P is above 0 (P counts
// down in *p), else the final wrong answer.
WrongTurn lesson_wrong_turn(BranchParams* p, bool n_visited);

// How the last answer of a visit counts: a right one by lesson_score_right;
// a final wrong one by lesson_score_wrong when the keys forbid
// self-assessment, by lesson_score_self_assessed when they allow it and the
// student's self-assessment was credited, else not at all; a check that
// ended in a message (KEYS_FAULT) counts nothing.
void lesson_score_final(LessonCounters* c, KeysVerdict v, bool self_allowed, bool self_credited);

// The question after a counted answer (or a faulty check), the counters
// already moved: T after a right answer when lesson_goes_harder, L after a
// final wrong one when lesson_goes_easier, else V; 0 ends the lesson.
int lesson_next_question(const BranchParams& p, KeysVerdict v, const LessonCounters& c);
