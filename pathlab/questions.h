// The question dialogue: every question window of a request, the rule that
// a wrong answer is counted and the question asked again, the error windows
// with the end at the tenth error, the request messages and the result.
#pragma once
#include <string>
#include <string_view>

#include "pathlab/lab_state.h"

enum { ERRORS_TOLERATED = 9, ANSWER_NUMBERS = 4 };  // the tenth wrong answer ends the exercise

// What the student typed into one question window.
struct Answer {
  int numbers[ANSWER_NUMBERS] = {};
  std::string text;
};

enum BufferKind { BUFFER_PPK, BUFFER_KPZ };

Answer ask_cell_contents(int r);
Answer ask_set_type();
Answer ask_link_states(int s);
Answer ask_set_states(std::string_view type_name);
Answer ask_can_connect(int s, std::string_view type_name);
Answer ask_free_path(int s);
Answer ask_busy_marks();
Answer ask_first_free_cell(BufferKind buffer);
Answer ask_request_entry(BufferKind buffer, int s);

// The yes-or-no rule: blanks removed, yes is one of
// "д" "Д" "ДА" "Да" "да" "Y" "Yes" "y" "yes"; anything else is no.
bool answer_is_yes(std::string_view cp866_text);
// The text with every blank removed.
std::string without_blanks(std::string_view text);

// The error window of the n-th wrong answer; the tenth shows "GAME OVER",
// waits for a key and ends the program with status 0.
void count_error(int n);

// Asks until `ask` (which shows the question and tests the answer) says
// right; every wrong answer goes through count_error first.
template <class Ask>
void ask_until_right(ExerciseCounters* c, Ask ask) {
  while (!ask()) {
    count_error(c->error_number);
    ++c->error_number;
  }
  ++c->questions;
}

void announce_request(int r);
void announce_request_done(int r);

// Russian agreement with a count: e1/e2 for "вопрос", f1/f2 for "ошибка".
struct NumberEndings {
  std::string_view e1, e2, f1, f2;  // CP866
};
NumberEndings number_endings(int n);
// The four text lines of the result window.
struct ResultLines {
  std::string line[4];
};
ResultLines result_lines(int questions, int errors, const RequestList& ppk, const RequestList& kpz);
void show_result(int questions, int errors, const RequestList& ppk, const RequestList& kpz);
