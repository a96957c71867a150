#include "scan_script.h"

#include <cstdio>
#include <cstdlib>

#include "pc_keys.h"
#include "scanlab/scan_model.h"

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
  w.bits ^= 1;
  return w;
}

// Wrong attempts at a word question, each closed by a key for the error box.
void wrong_words(Builder* b, int* count, LineWord right, int L) {
  for (; *count > 0; --*count) {
    b->word(flipped(right), L);
    b->any_key();
  }
}

void wrong_yes_no(Builder* b, int* count, bool right) {
  for (; *count > 0; --*count) {
    b->yes_no(!right);
    b->any_key();
  }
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
  // The field keeps seven characters: "0.123456" seeds with 0.12345.
  std::string kept = std::string(starting_number_text).substr(0, 7);
  start_exercise(&ex, std::strtod(kept.c_str(), nullptr), R, L);
  for (int i = 0; i < R; ++i) {
    FirstRunResult r = first_run_group(&ex, i);
    b.mark("sps");
    wrong_words(&b, &e.sps, r.sps, L);
    b.word(r.sps, L);
    b.mark("si");
    wrong_words(&b, &e.si, r.si, L);
    b.word(r.si, L);
    b.mark("bpz_yes_no");
    wrong_yes_no(&b, &e.bpz_yes_no, r.request);
    b.yes_no(r.request);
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
    b.mark("bpz_again");
    wrong_yes_no(&b, &e.bpz_again, true);
    b.yes_no(true);
    SecondRunResult r = second_run_entry(&ex, k);
    b.mark("sps2");
    wrong_words(&b, &e.sps2, r.sps2, L);
    b.word(r.sps2, L);
    b.mark("si2");
    wrong_words(&b, &e.si2, r.si2, L);
    b.word(r.si2, L);
    b.mark("ssi");
    wrong_words(&b, &e.ssi, r.ssi, L);
    b.word(r.ssi, L);
    b.mark("bzo");
    wrong_yes_no(&b, &e.bzo, r.bzo);
    b.yes_no(r.bzo);
    if (!r.bzo) continue;
    std::string list;
    for (int n = 0; n < r.ak_count; ++n) list += (n ? "," : "") + std::to_string(r.ak[n]);
    b.mark("ak");
    for (; e.ak > 0; --e.ak) {
      b.text(std::to_string(r.ak[0] + 1) + "\r");
      b.any_key();
    }
    b.text(list + "\r");
    confirm_calls(&ex, k, r);
    b.mark("row");
    wrong_words(&b, &e.row, r.new_row, L);
    b.word(r.new_row, L);
  }
  b.mark("end_of_run2");
  b.any_key();
  b.mark("summary");
  b.any_key();
  b.out.bpz_entries = ex.bpz_count;
  b.out.bzo_numbers = ex.bzo_count;
  b.out.unplaced_errors = e.total();
  return b.out;
}
