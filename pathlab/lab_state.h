// The program-wide state of one laboratory run, owned by the main sequence
// and handed to every step.
#pragma once
#include "pathlab/field_model.h"

enum { SCHEME_SWITCHES = 10, SCHEME_LINES = 10, REQUESTS_MIN = 2, REQUESTS_MAX = 10 };

struct SchemePoint {
  int x, y;
};

// Points of the scheme drawing, relative to the scheme panel's interior.
struct SchemeGeometry {
  SchemePoint a_origin[SCHEME_SWITCHES];
  SchemePoint a_inputs[SCHEME_SWITCHES][SCHEME_LINES];
  SchemePoint a_outputs[SCHEME_SWITCHES][SCHEME_LINES];
  SchemePoint b_origin[SCHEME_SWITCHES];
  SchemePoint b_inputs[SCHEME_SWITCHES][SCHEME_LINES];
  SchemePoint b_outputs[SCHEME_SWITCHES][SCHEME_LINES];
};

// A buffer of subscriber numbers (the БЗО, and the ППК and КПЗ buffers).
struct RequestList {
  int count = 0;
  int entries[REQUESTS_MAX] = {};  // entries 1..count at [0..count-1]
};

struct ExerciseCounters {
  int questions = 0;     // answered right so far
  int error_number = 1;  // ordinal of the next wrong answer
};

struct PathLab {
  FieldStructure field;
  SetPlacement sets;
  int links_table = 0;      // "МСПЛ": 1 free, 0 busy
  int outputs_table = 0;    // "МС ВЫХ": 1 free, 0 busy
  int set_types_table = 0;  // "Тип ТА": 1 tone, 0 decade
  SchemeGeometry scheme;
  int scheme_panel = 0;
  RequestList requests;  // БЗО
  RequestList ppk;       // requests for forming a ППК
  RequestList kpz;       // requests for connecting a КПЗ
  int ppk_panel = 0, kpz_panel = 0;
  ExerciseCounters counters;
};
