// The scan model: the reference computation of the scanning laboratory.
// It holds the line states of a small scan field (R line groups of L lines),
// produces them from the student's starting number and computes every word,
// flag and number the dialogue checks answers against. No input, no output.
#pragma once
#include <cstdint>
#include <string>

enum {
  SCAN_MIN_SIZE = 2,      // R and L: 2 to 10
  SCAN_MAX_SIZE = 10,
  SCAN_BPZ_CAPACITY = 17,  // request buffer cells; at most R are used
  SCAN_BZO_CAPACITY = SCAN_MAX_SIZE * SCAN_MAX_SIZE,
};

// L bits of one line group; bit j is line j (the leftmost digit on screen).
struct LineWord {
  uint16_t bits = 0;
};

inline bool lineword_bit(LineWord w, int j) { return (w.bits >> j) & 1u; }
inline void lineword_set(LineWord* w, int j, bool on) {
  if (on) w->bits = uint16_t(w->bits | (1u << j));
  else w->bits = uint16_t(w->bits & ~(1u << j));
}
inline bool lineword_equal(LineWord a, LineWord b, int L) {
  uint16_t mask = uint16_t((1u << L) - 1);
  return (a.bits & mask) == (b.bits & mask);
}
// "0"/"1" digits, bit 0 first (ASCII, which is also CP866).
std::string lineword_text(LineWord w, int L);

struct RequestEntry {  // one БПЗ cell
  LineWord word;       // СИ of the first run
  int group;           // 0 to R-1
};

struct ScanExercise {
  int R = 0, L = 0;
  LineWord mskt_old[SCAN_MAX_SIZE];
  LineWord mskt_new[SCAN_MAX_SIZE];
  RequestEntry bpz[SCAN_BPZ_CAPACITY];
  int bpz_count = 0;
  int bzo[SCAN_BZO_CAPACITY];  // АК numbers confirmed by the second run
  int bzo_count = 0;
  bool any_request = false;
  double seed = 0;  // generator state
  int draws = 0;    // draws taken so far
};

// What the first run expects for one group.
struct FirstRunResult {
  LineWord coc1, sps, si;
  bool request;         // СИ != 0
  int first_free_cell;  // БПЗ cells are numbered from 1
};

// What the second run expects for one БПЗ entry.
struct SecondRunResult {
  LineWord coc2, sps2, si2, ssi;
  bool bzo;  // ССИ != 0
  int ak[SCAN_MAX_SIZE];
  int ak_count;
  LineWord new_row;  // МСКТ new row after the confirmed calls are set
};

// One step of the generator: the next number in [0, 1].
double next_random(ScanExercise* ex);
// A line bit: 1 when the next number is at least 0.5.
bool draw_bit(ScanExercise* ex);

inline int ak_number(const ScanExercise& ex, int i, int j) { return i * ex.L + j + 1; }

// Seeds the generator and fills МСКТ old from (R+1)(L+1) draws.
void start_exercise(ScanExercise* ex, double starting_number, int R, int L);
// Draws СОС1 for group i and works out what the first run expects.
FirstRunResult first_run_group(ScanExercise* ex, int i);
// Appends {СИ, group i} to БПЗ once the student has named the cell.
void append_request(ScanExercise* ex, int i, LineWord si);
// МСКТ new rows of the БПЗ groups start as their old rows.
void prepare_second_run(ScanExercise* ex);
// Draws СОС2 for БПЗ entry k and works out what the second run expects.
SecondRunResult second_run_entry(ScanExercise* ex, int k);
// Appends the entry's АК numbers to БЗО and sets their bits in МСКТ new.
void confirm_calls(ScanExercise* ex, int k, const SecondRunResult& r);
