// The two-stage switching field: its structure, the numbering of
// subscribers, links and outputs, and the placement of the number-receiving
// sets (decade and tone) on the outputs of stage B.
#pragma once

enum {
  FIELD_SWITCHES_A_MIN = 2, FIELD_SWITCHES_A_MAX = 6,
  FIELD_SWITCHES_B_MIN = 2, FIELD_SWITCHES_B_MAX = 5,
  FIELD_LINES_MIN = 2, FIELD_LINES_MAX = 10,  // inputs of an A switch, outputs of a B switch
  SETS_MIN = 2, SETS_MAX = 15,                // sets of one type
};

struct FieldStructure {
  int switches_a = 0;     // switches in stage A
  int switches_b = 0;     // switches in stage B
  int inputs_per_a = 0;   // subscriber sets on one A switch
  int outputs_per_b = 0;  // outputs of one B switch
  int links_per_a = 0;    // = switches_b: one link from every A switch to every B switch
  int inputs_per_b = 0;   // = switches_a
};

// Sets the two derived members from the four entered ones.
void field_derive(FieldStructure* f);
int field_subscriber_count(const FieldStructure& f);
int field_output_count(const FieldStructure& f);

// Numbers from 0, switch by switch.
int subscriber_number(const FieldStructure& f, int a, int i);
int link_number(const FieldStructure& f, int a, int j);
int output_number(const FieldStructure& f, int b, int o);

// A number taken apart: the switch is the quotient, the line the remainder.
struct SwitchLine {
  int sw;
  int line;
};
SwitchLine subscriber_place(const FieldStructure& f, int s);
SwitchLine link_place(const FieldStructure& f, int l);
SwitchLine output_place(const FieldStructure& f, int n);

struct SetPlacement {
  int decade_count = 0;  // ДКПН
  int tone_count = 0;    // ТКПН
  int decade_outputs[SETS_MAX] = {};
  int tone_outputs[SETS_MAX] = {};
};

// True when two of the first `count` entries are equal.
bool outputs_repeat(const int* outputs, int count);
// True when one of the first `count` entries of `a` is among those of `b`.
bool outputs_shared(const int* a, int count_a, const int* b, int count_b);
bool outputs_contain(const int* outputs, int count, int n);
// Ascending order of the first `count` entries (a plain exchange sort).
void outputs_sort(int* outputs, int count);
