// The student's side of the exercise: every question in order, where it is
// shown, how the answer is checked against the scan model, the error count
// and the grade.
#pragma once
#include <cstdint>

#include "scanlab/popups.h"
#include "scanlab/scan_model.h"
#include "scanlab/screen_layout.h"

struct ScanDialogue {
  ScanExercise ex;
  MatrixGrid grid;
  int16_t error_count = 0;
  LineWord answer;  // every bit-word field writes into this one word
  double starting_number = 0;
};

// The starting number and the matrix size share one pop-up, opened by the
// first question and closed by the second.
double ask_starting_number(PopUp* p);
void ask_matrix_size(ScanDialogue* d, PopUp* p);
void contents_display(ScanDialogue* d);
void first_scan_run(ScanDialogue* d);
void second_scan_run(ScanDialogue* d);
void summary(const ScanDialogue& d);

// A wrong answer: the error box, one more error, the count redrawn.
void count_error(ScanDialogue* d);

struct GradeText {
  int x;
  const char* line1;  // CP866, at (x, 266)
  const char* line2;  // CP866 at (184, 276), or nullptr
};
GradeText grade_for(int error_count);
