/*
 * Computes the exercise without drawing: the random matrix and scan words, the changes between
 * them, and the buffers of requests and confirmed calls. start_exercise comes first, then
 * first_run_group with append_request for each changed group, then prepare_second_run, and
 * second_run_entry with confirm_calls for each entry. Every draw moves the one seed on, so adding,
 * dropping or reordering draws changes all later words.
 */
#include "scanlab/scan_model.h"

#include <cassert>

std::string lineword_text(LineWord w, int L) {
  std::string s;
  for (int j = 0; j < L; ++j) s += lineword_bit(w, j) ? '1' : '0';
  return s;
}

double next_random(ScanExercise* ex) {
  // From seed 0.5 the first draw gives 3.6415926 / 4, about 0.91, a 1 bit; the next sum 6.7831852
  // is brought back to 2.7831852. One subtraction is enough while the seed starts at no more than
  // 4.
  ex->seed = ex->seed + 3.1415926;
  if (ex->seed > 4.0) ex->seed = ex->seed - 4.0;
  ex->draws++;
  return ex->seed * 0.25;
}

bool draw_bit(ScanExercise* ex) { return next_random(ex) >= 0.5; }

static LineWord draw_word(ScanExercise* ex) {
  LineWord w;
  for (int j = 0; j < ex->L; ++j) lineword_set(&w, j, draw_bit(ex));
  return w;
}

void start_exercise(ScanExercise* ex, double starting_number, int R, int L) {
  assert(R >= SCAN_MIN_SIZE && R <= SCAN_MAX_SIZE && L >= SCAN_MIN_SIZE && L <= SCAN_MAX_SIZE);
  *ex = ScanExercise{};
  ex->R = R;
  ex->L = L;
  ex->seed = starting_number;
  // One draw more per row and one row more than the matrix holds; the
  // extra draws are thrown away, so the sequence moves on by (R+1)(L+1).
  for (int i = 0; i <= R; ++i)
    for (int j = 0; j <= L; ++j) {
      bool bit = draw_bit(ex);
      if (i < R && j < L) lineword_set(&ex->mskt_old[i], j, bit);
    }
}

FirstRunResult first_run_group(ScanExercise* ex, int i) {
  assert(i >= 0 && i < ex->R);
  FirstRunResult r;
  r.coc1 = draw_word(ex);
  r.sps = ex->mskt_old[i];
  // Keeps bits that went from 0 to 1: old 0101 and read 0110 give 0010. The mask removes the ones
  // that ~ sets above position L - 1.
  r.si.bits = uint16_t(~ex->mskt_old[i].bits & r.coc1.bits & ((1u << ex->L) - 1));
  r.request = r.si.bits != 0;
  r.first_free_cell = ex->bpz_count + 1;
  return r;
}

void append_request(ScanExercise* ex, int i, LineWord si) {
  // A group makes at most one request, so the count stays below R before each append.
  assert(ex->bpz_count < ex->R && ex->bpz_count < SCAN_BPZ_CAPACITY);
  ex->bpz[ex->bpz_count++] = RequestEntry{si, i};
  ex->any_request = true;
}

void prepare_second_run(ScanExercise* ex) {
  for (int k = 0; k < ex->bpz_count; ++k) {
    int g = ex->bpz[k].group;
    ex->mskt_new[g] = ex->mskt_old[g];
  }
}

SecondRunResult second_run_entry(ScanExercise* ex, int k) {
  assert(k >= 0 && k < ex->bpz_count);
  const RequestEntry& e = ex->bpz[k];
  SecondRunResult r;
  r.coc2 = draw_word(ex);
  r.sps2 = ex->mskt_new[e.group];
  r.si2.bits = uint16_t(~r.sps2.bits & r.coc2.bits & ((1u << ex->L) - 1));
  r.ssi.bits = uint16_t(e.word.bits & r.si2.bits);
  r.bzo = r.ssi.bits != 0;
  r.ak_count = 0;
  for (int j = 0; j < ex->L; ++j)
    if (lineword_bit(r.ssi, j)) r.ak[r.ak_count++] = ak_number(*ex, e.group, j);
  // The bits in ssi are all 0 in sps2, so the exclusive or only turns bits on: 0101 and 0010 give
  // 0111.
  r.new_row.bits = uint16_t(r.sps2.bits ^ r.ssi.bits);
  return r;
}

void confirm_calls(ScanExercise* ex, int k, const SecondRunResult& r) {
  assert(k >= 0 && k < ex->bpz_count);
  if (!r.bzo) return;
  for (int n = 0; n < r.ak_count; ++n) {
    assert(ex->bzo_count < SCAN_BZO_CAPACITY);
    ex->bzo[ex->bzo_count++] = r.ak[n];
  }
  ex->mskt_new[ex->bpz[k].group] = r.new_row;
}
