/*
 * Plays an exercise on the scan model and writes down the keys that answer it. scan_script calls
 * the model in the order the lab does, because each read draws from the same seed and a call out
 * of turn would change the answers after it. Builder collects the keys and marks, and the ask_
 * helpers put in wrong attempts.
 */
#include "tests/scanlab/scan_script.h"

#include <cstdio>
#include <cstdlib>

#include "scanlab/scan_model.h"
#include "tests/scanlab/pc_keys.h"

void scan_type(Script* s, const std::string& text) { script_text(s, text); }

std::string scan_number_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", s);
  return buf;
}

namespace {

struct Builder {
  ScanScript out;
  std::map<std::string, int> seen;
  // "name" is the first time a step comes, "name#2" the second and so on.
  void mark(const char* name) {
    // The mark is taken before the step's keys are added, so a script cut there leaves the run
    // waiting at that question.
    int n = ++seen[name];
    out.marks[n == 1 ? std::string(name) : std::string(name) + "#" + std::to_string(n)] = out.keys.size();
  }
  void key(Key k) { script_key(&out.keys, k); }
  void any_key() { key(pc_key(' ')); }
  void text(const std::string& t) { scan_type(&out.keys, t); }
  void word(LineWord w, int L) { text(lineword_text(w, L) + "\r"); }
  void yes_no(bool yes) { key(pc_key(yes ? 'y' : 'n')); }
};

LineWord flipped(LineWord w) {
  // One flipped bit keeps the word's length and digits valid, so it counts as an error and is not
  // merely asked again.
  w.bits ^= 1;
  return w;
}

// A word question: *wrong wrong attempts (each closed by a key for the error
// box), then the right word.
void ask_word(Builder* b, const char* step, int* wrong, LineWord right, int L) {
  b->mark(step);
  // Counts down the caller's own counter, so sps = 3 puts three wrong words at "sps" and none at
  // "sps#2".
  for (; *wrong > 0; --*wrong) {
    b->word(flipped(right), L);
    b->any_key();
  }
  b->word(right, L);
}

void ask_yes_no(Builder* b, const char* step, int* wrong, bool right) {
  b->mark(step);
  for (; *wrong > 0; --*wrong) {
    b->yes_no(!right);
    b->any_key();
  }
  b->yes_no(right);
}

}  // namespace

ScanScript scan_script(const char* starting_number_text, int R, int L, const ScanErrors& errors) {
  ScanErrors e = errors;
  Builder b;
  b.mark("title");
  b.any_key();
  b.mark("start");
  b.text(std::string(starting_number_text) + "\r");
  b.mark("rows");
  b.text(std::to_string(R) + "\r");
  b.mark("cols");
  b.text(std::to_string(L) + "\r");
  b.mark("contents");
  b.any_key();
  b.mark("attention1");
  b.any_key();

  ScanExercise ex;
  // The field keeps eight characters: "0.1234567" seeds with 0.123456.
  std::string kept = std::string(starting_number_text).substr(0, 8);
  start_exercise(&ex, std::strtod(kept.c_str(), nullptr), R, L);
  for (int i = 0; i < R; ++i) {
    FirstRunResult r = first_run_group(&ex, i);
    ask_word(&b, "sps", &e.sps, r.sps, L);
    ask_word(&b, "si", &e.si, r.si, L);
    ask_yes_no(&b, "bpz_yes_no", &e.bpz_yes_no, r.request);
    if (r.request) {
      b.mark("cell");
      for (; e.cell > 0; --e.cell) {
        b.text(std::to_string(r.first_free_cell + 1) + "\r");
        b.any_key();
      }
      b.text(std::to_string(r.first_free_cell) + "\r");
      append_request(&ex, i, r.si);
    }
  }
  b.mark("end_of_run1");
  b.any_key();
  b.mark("attention2");
  b.any_key();

  prepare_second_run(&ex);
  for (int k = 0; k < ex.bpz_count; ++k) {
    ask_yes_no(&b, "bpz_again", &e.bpz_again, true);
    SecondRunResult r = second_run_entry(&ex, k);
    ask_word(&b, "sps2", &e.sps2, r.sps2, L);
    ask_word(&b, "si2", &e.si2, r.si2, L);
    ask_word(&b, "ssi", &e.ssi, r.ssi, L);
    ask_yes_no(&b, "bzo", &e.bzo, r.bzo);
    // With no confirmed call the lab asks for neither numbers nor row, and the run goes on to the
    // next entry.
    if (!r.bzo) continue;
    std::string list;
    for (int n = 0; n < r.ak_count; ++n) list += (n ? "," : "") + std::to_string(r.ak[n]);
    b.mark("ak");
    for (; e.ak > 0; --e.ak) {
      // One more than the first number makes the list wrong: 4 where 3 is right.
      b.text(std::to_string(r.ak[0] + 1) + "\r");
      b.any_key();
    }
    b.text(list + "\r");
    confirm_calls(&ex, k, r);
    ask_word(&b, "row", &e.row, r.new_row, L);
  }
  b.mark("end_of_run2");
  b.any_key();
  b.mark("summary");
  b.any_key();
  b.out.bpz_entries = ex.bpz_count;
  b.out.bzo_numbers = ex.bzo_count;
  // What is left in e was never used up, for example ak when no entry had a call.
  b.out.unplaced_errors = e.total();
  return b.out;
}
