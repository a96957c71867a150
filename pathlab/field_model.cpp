// Numbering of the switching field and checks over lists of set outputs.
#include "pathlab/field_model.h"

#include <cassert>

// Must run before link_number or link_place are used: until then links_per_a is 0, which the
// assert in split rejects.
void field_derive(FieldStructure* f) {
  f->links_per_a = f->switches_b;
  f->inputs_per_b = f->switches_a;
}

int field_subscriber_count(const FieldStructure& f) { return f.switches_a * f.inputs_per_a; }
int field_output_count(const FieldStructure& f) { return f.switches_b * f.outputs_per_b; }

int subscriber_number(const FieldStructure& f, int a, int i) { return a * f.inputs_per_a + i; }
int link_number(const FieldStructure& f, int a, int j) { return a * f.links_per_a + j; }
int output_number(const FieldStructure& f, int b, int o) { return b * f.outputs_per_b + o; }

static SwitchLine split(int n, int per_switch) {
  assert(per_switch > 0);
  int sw = n / per_switch;
  return SwitchLine{sw, n - sw * per_switch};
}

SwitchLine subscriber_place(const FieldStructure& f, int s) { return split(s, f.inputs_per_a); }
SwitchLine link_place(const FieldStructure& f, int l) { return split(l, f.links_per_a); }
SwitchLine output_place(const FieldStructure& f, int n) { return split(n, f.outputs_per_b); }

// Compares each pair once; a list of 0 or 1 entries has no repeat.
bool outputs_repeat(const int* outputs, int count) {
  for (int i = 0; i < count; ++i)
    for (int k = i + 1; k < count; ++k)
      if (outputs[i] == outputs[k]) return true;
  return false;
}

bool outputs_contain(const int* outputs, int count, int n) {
  for (int i = 0; i < count; ++i)
    if (outputs[i] == n) return true;
  return false;
}

// Looks only across the two lists; a repeat within one of them does not count.
bool outputs_shared(const int* a, int count_a, const int* b, int count_b) {
  for (int i = 0; i < count_a; ++i)
    if (outputs_contain(b, count_b, a[i])) return true;
  return false;
}

// After round i, entry i is the smallest of those from i on: 3 1 2 becomes 1 3 2, then 1 2 3.
// Works in place.
void outputs_sort(int* outputs, int count) {
  for (int i = 0; i < count; ++i)
    for (int k = i + 1; k < count; ++k)
      if (outputs[k] < outputs[i]) {
        int t = outputs[i];
        outputs[i] = outputs[k];
        outputs[k] = t;
      }
}
