/*
 * Checks the lab's scan model against worked numbers and against rules that must hold for many
 * starting numbers. A full exercise calls start_exercise, first_run_group for each group with
 * append_request where it found changes, prepare_second_run, then second_run_entry and
 * confirm_calls for each entry. The bits come from the seed in ScanExercise, so an extra or
 * missing draw shifts the words read after it; hence the draw counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scanlab/scan_model.h"

static LineWord word(const char* digits) {
  LineWord w;
  for (int j = 0; digits[j]; ++j) lineword_set(&w, j, digits[j] == '1');
  return w;
}

static std::string text(LineWord w, int L) { return lineword_text(w, L); }

TEST(ScanGenerator, FirstDrawsFromOneHalf) {
  ScanExercise ex;
  ex.seed = 0.5;
  const double expected[] = {0.910398, 0.695796, 0.481194, 0.266593, 0.051991, 0.837389};
  const bool bits[] = {1, 1, 0, 0, 0, 1};
  for (int n = 0; n < 6; ++n) {
    // draw_bit gets a copy with the seed from before the draw, so both calls see the same step and
    // ex moves on once a turn.
    ScanExercise copy = ex;
    EXPECT_NEAR(next_random(&ex), expected[n], 5e-7) << "draw " << n;
    EXPECT_EQ(draw_bit(&copy), bits[n]) << "draw " << n;
  }
  EXPECT_EQ(ex.draws, 6);
}

TEST(ScanGenerator, StartingAtOneWrapsOnce) {
  ScanExercise ex;
  ex.seed = 1.0;
  double r = next_random(&ex);
  EXPECT_NEAR(r, 0.0353981, 1e-7);
  EXPECT_LT(r, 0.5);
  // The wrap is one subtraction of 4 from 4.1415926, done in double.
  EXPECT_EQ(ex.seed, (1.0 + 3.1415926) - 4.0);
}

TEST(ScanGenerator, UsesTheDecimalConstantNotPi) {
  // 1000 steps from 0.5 with 3.1415926 and with full-precision pi drift
  // apart by 5.4e-8 a step, 5.4e-5 in all.
  ScanExercise ex;
  ex.seed = 0.5;
  double pi_seed = 0.5;
  for (int n = 0; n < 1000; ++n) {
    next_random(&ex);
    pi_seed += 3.14159265358979;
    while (pi_seed > 4.0) pi_seed -= 4.0;
  }
  // The plain difference works while both seeds wrap on the same steps; a wrap in only one would
  // put them about 4 apart.
  EXPECT_NEAR(std::abs(ex.seed - pi_seed), 5.36e-5, 1e-6);
  EXPECT_GT(ex.seed, 0.0);
  EXPECT_LE(ex.seed, 4.0);
}

TEST(ScanModel, WorkedExerciseWordByWord) {
  ScanExercise ex;
  start_exercise(&ex, 0.5, 2, 3);
  EXPECT_EQ(ex.draws, 12);
  EXPECT_EQ(text(ex.mskt_old[0], 3), "110");
  EXPECT_EQ(text(ex.mskt_old[1], 3), "011");

  // СИ keeps the ones of СОС1 that СПС lacks: 001 against 110 gives 001, 100 against 011 gives
  // 100.
  struct Group { const char *coc1, *sps, *si; int cell; } groups[2] = {
      {"001", "110", "001", 1}, {"100", "011", "100", 2}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    FirstRunResult g = first_run_group(&ex, i);
    EXPECT_EQ(text(g.coc1, 3), groups[i].coc1);
    EXPECT_EQ(text(g.sps, 3), groups[i].sps);
    EXPECT_EQ(text(g.si, 3), groups[i].si);
    EXPECT_TRUE(g.request);
    EXPECT_EQ(g.first_free_cell, groups[i].cell);
    // Must come before the next group is read: the added entry moves the first free cell from 1 to
    // 2.
    append_request(&ex, i, g.si);
  }
  ASSERT_EQ(ex.bpz_count, 2);
  EXPECT_TRUE(ex.any_request);
  EXPECT_EQ(ex.bpz[1].group, 1);
  EXPECT_EQ(text(ex.bpz[1].word, 3), "100");

  prepare_second_run(&ex);
  // Entry 0 reads 011 against row 110, which gives 001; the first run saw that too, so the call is
  // 0 * 3 + 2 + 1 = 3 and the row becomes 111. Entry 1 reads 001 against 011: nothing new, so no
  // number, and the row stays.
  struct Entry { const char *coc2, *sps2, *si2, *ssi; int ak_count, ak; const char* new_row; } entries[2] = {
      {"011", "110", "001", "001", 1, 3, "111"}, {"001", "011", "000", "000", 0, 0, "011"}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    SecondRunResult e = second_run_entry(&ex, k);
    EXPECT_EQ(text(e.coc2, 3), entries[k].coc2);
    EXPECT_EQ(text(e.sps2, 3), entries[k].sps2);
    EXPECT_EQ(text(e.si2, 3), entries[k].si2);
    EXPECT_EQ(text(e.ssi, 3), entries[k].ssi);
    EXPECT_EQ(e.bzo, entries[k].ak_count > 0);
    ASSERT_EQ(e.ak_count, entries[k].ak_count);
    if (e.ak_count > 0) {
      EXPECT_EQ(e.ak[0], entries[k].ak);
    }
    confirm_calls(&ex, k, e);
    EXPECT_EQ(text(ex.mskt_new[k], 3), entries[k].new_row);  // entry k is group k here
  }

  ASSERT_EQ(ex.bzo_count, 1);
  EXPECT_EQ(ex.bzo[0], 3);
  // 12 at the start, then 3 for each of the 2 first-run and 2 second-run reads.
  EXPECT_EQ(ex.draws, 24);
}

// Runs an exercise the way the dialogue calls the model.
static void run_exercise(ScanExercise* ex, double start, int R, int L) {
  start_exercise(ex, start, R, L);
  for (int i = 0; i < R; ++i) {
    FirstRunResult r = first_run_group(ex, i);
    if (r.request) append_request(ex, i, r.si);
  }
  prepare_second_run(ex);
  for (int k = 0; k < ex->bpz_count; ++k) confirm_calls(ex, k, second_run_entry(ex, k));
}

TEST(ScanModel, DrawCountForSizes) {
  struct Case { double start; int R, L; } cases[] = {
      {0.5, 2, 2}, {0.123456, 3, 7}, {1.0, 7, 3}, {0.999999, 10, 10}, {0.000001, 10, 2}, {0.75, 2, 10},
  };
  for (const Case& c : cases) {
    ScanExercise ex;
    run_exercise(&ex, c.start, c.R, c.L);
    int N = ex.bpz_count;
    EXPECT_LE(N, c.R);
    // After the draws at the start, the first run takes L a group and the second L an entry: 3 x 7
    // gives 32 + 21 + 7N.
    EXPECT_EQ(ex.draws, (c.R + 1) * (c.L + 1) + c.R * c.L + N * c.L)
        << c.start << " " << c.R << "x" << c.L;
  }
}

TEST(ScanModel, SecondRunKeepsInvariants) {
  // Over many starting numbers: stable changes are changes of both runs,
  // the АК numbers are ascending and inside the matrix, and МСКТ new gets
  // exactly the confirmed bits.
  for (int s = 1; s <= 200; ++s) {
    double start = s / 200.0;
    ScanExercise ex;
    start_exercise(&ex, start, 10, 10);
    for (int i = 0; i < 10; ++i) {
      FirstRunResult r = first_run_group(&ex, i);
      EXPECT_EQ(r.si.bits & ex.mskt_old[i].bits, 0);
      if (r.request) append_request(&ex, i, r.si);
    }
    prepare_second_run(&ex);
    for (int k = 0; k < ex.bpz_count; ++k) {
      // Groups without a request have no entry, so entry k may belong to a later group than k.
      int g = ex.bpz[k].group;
      SecondRunResult r = second_run_entry(&ex, k);
      EXPECT_EQ(r.sps2.bits, ex.mskt_old[g].bits);
      EXPECT_EQ(r.ssi.bits & ~ex.bpz[k].word.bits, 0);
      for (int n = 0; n < r.ak_count; ++n) {
        EXPECT_GE(r.ak[n], g * 10 + 1);
        EXPECT_LE(r.ak[n], g * 10 + 10);
        if (n > 0) {
          EXPECT_GT(r.ak[n], r.ak[n - 1]);
        }
      }
      confirm_calls(&ex, k, r);
      EXPECT_EQ(ex.mskt_new[g].bits, ex.mskt_old[g].bits | r.ssi.bits);
    }
  }
}

TEST(ScanModel, FullRowNeverRequests) {
  ScanExercise ex;
  start_exercise(&ex, 0.3, 4, 5);
  ex.mskt_old[2] = word("11111");
  // With a one already stored for each line, no read can hold a change, whatever bits are drawn.
  for (int n = 0; n < 50; ++n) {
    ex.bpz_count = 0;
    FirstRunResult r = first_run_group(&ex, 2);
    EXPECT_FALSE(r.request);
    EXPECT_EQ(r.si.bits, 0);
  }
}

TEST(ScanModel, ChangeSeenOnceGivesNoCall) {
  ScanExercise ex;
  start_exercise(&ex, 0.5, 2, 3);
  ex.mskt_old[0] = word("000");
  append_request(&ex, 0, word("101"));  // the first run saw lines 0 and 2
  prepare_second_run(&ex);
  ex.seed = 2.5;  // next seeds 1.64, 0.78, 3.92: the second read is 001
  SecondRunResult r = second_run_entry(&ex, 0);
  EXPECT_EQ(text(r.coc2, 3), "001");
  EXPECT_EQ(text(r.ssi, 3), "001");
  ASSERT_EQ(r.ak_count, 1);
  EXPECT_EQ(r.ak[0], 3);
  confirm_calls(&ex, 0, r);
  EXPECT_EQ(text(ex.mskt_new[0], 3), "001");  // line 0 stays 0
  ASSERT_EQ(ex.bzo_count, 1);
  EXPECT_EQ(ex.bzo[0], 3);
}

TEST(ScanModel, LargestAkNumber) {
  ScanExercise ex;
  start_exercise(&ex, 0.5, 10, 10);
  // The number is group * L + line + 1, so the last one in a 10 x 10 matrix is 9 * 10 + 9 + 1 =
  // 100.
  EXPECT_EQ(ak_number(ex, 0, 0), 1);
  EXPECT_EQ(ak_number(ex, 1, 0), 11);
  EXPECT_EQ(ak_number(ex, 9, 9), 100);
}
