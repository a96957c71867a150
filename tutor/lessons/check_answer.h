// Answer evaluation on the screen: check_answer judges an answer by its keys
// and shows a fault of the keys on row 24; self_assessment is the student's
// second chance after a wrong answer.
#pragma once
#include <string_view>

#include "tutor/files/answer_keys.h"

// KEYS_RIGHT, KEYS_WRONG, or KEYS_FAULT (no verdict) after its message has
// been printed at row 24, column 1 in 0 on 7 with the question number.
// `match`: how terms match (the course's settings).
KeysVerdict check_answer(std::string_view keys, std::string_view answer, int question, KeysMatch match);

// Asks "как вы считаете, ваш ответ правилен?: " on the line after (row,
// column) and reads a reply up to the end of that row, which is neither
// examined nor kept; further characters beep until Enter. The answer
// is credited when the clock's seconds are 30 or less: true then, and the
// runner counts it (lesson_score_final).
bool self_assessment(int row, int column);
