// Key scripts for whole scanlab exercises, worked out with the lab's own
// scan model: the right answer to every question, with wrong attempts put in
// where a test asks for them. Named marks record where each question starts
// in the script, so a test can cut the run there.
#pragma once
#include <map>
#include <string>

#include "platform/base/script.h"

struct ScanErrors {
  // Wrong attempts at the first question of each kind that comes up.
  int sps = 0, si = 0, bpz_yes_no = 0, cell = 0;             // first run
  int bpz_again = 0, sps2 = 0, si2 = 0, ssi = 0, bzo = 0, ak = 0, row = 0;  // second run
  int total() const { return sps + si + bpz_yes_no + cell + bpz_again + sps2 + si2 + ssi + bzo + ak + row; }
};

struct ScanScript {
  Script keys;
  // Step name -> index of its first key: "sps" for the first time the step
  // comes, "sps#2" for the second, and so on.
  std::map<std::string, size_t> marks;
  int bpz_entries = 0;
  int bzo_numbers = 0;
  int unplaced_errors = 0;  // wrong attempts asked for a question that never came
};

// Typing "0.5" style text as keys; "\r" is Enter.
void scan_type(Script* s, const std::string& text);

// The whole run from the title key to the key after the summary.
ScanScript scan_script(const char* starting_number_text, int R, int L, const ScanErrors& errors = {});

// The starting number as typed for s (five decimals, so the field keeps it all).
std::string scan_number_text(double s);
