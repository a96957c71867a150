// The reference answers of a request: set type, link and set states, and
// the free connection paths.
#include <gtest/gtest.h>

#include "pathlab/panel.h"
#include "pathlab/path_search.h"
#include "pathlab/state_table.h"
#include "platform/base/cp866.h"

namespace {

// A 3 x 2 field, 2 inputs per A switch, 3 outputs per B switch: outputs 0-2
// on B switch 0, 3-5 on B switch 1. ДКПН on 4 and 0, ТКПН on 2 and 5 (kept
// sorted as the set-up leaves them). Every cell starts free; subscribers are
// decade telephones unless a test says otherwise.
struct Analysis : ::testing::Test {
  PathLab lab;
  void SetUp() override {
    panel_pool_reset();
    table_pool_reset();
    FieldStructure& f = lab.field;
    f.switches_a = 3, f.switches_b = 2, f.inputs_per_a = 2, f.outputs_per_b = 3;
    field_derive(&f);
    lab.sets.decade_count = 2, lab.sets.tone_count = 2;
    lab.sets.decade_outputs[0] = 0, lab.sets.decade_outputs[1] = 4;
    lab.sets.tone_outputs[0] = 2, lab.sets.tone_outputs[1] = 5;
    lab.links_table = table_create(f.links_per_a, f.switches_a, "L", TABLE_NUMBERS);
    lab.outputs_table = table_create(f.outputs_per_b, f.switches_b, "O", TABLE_NUMBERS);
    lab.set_types_table = table_create(f.inputs_per_a, f.switches_a, "T", TABLE_LETTERS);
    for (int a = 0; a < 3; ++a)
      for (int j = 0; j < 2; ++j) table_set(lab.links_table, j, a, 1);
    for (int b = 0; b < 2; ++b)
      for (int o = 0; o < 3; ++o) table_set(lab.outputs_table, o, b, 1);
  }
  RequestAnalysis analyse(int s) {
    RequestAnalysis r;
    analyse_request(&lab, s, &r);
    return r;
  }
  void busy_output(int n) { table_set(lab.outputs_table, n % 3, n / 3, 0); }
};

TEST_F(Analysis, AllLinksBusyGivesZerosAndNoPath) {
  table_set(lab.links_table, 0, 1, 0);
  table_set(lab.links_table, 1, 1, 0);
  RequestAnalysis r = analyse(3);  // A switch 1, input 1
  EXPECT_EQ(r.a, 1);
  EXPECT_EQ(r.i, 1);
  EXPECT_EQ(r.link_states, "00");
  EXPECT_EQ(r.candidate_count, 0);
}

TEST_F(Analysis, EveryFreePathOfTheRightTypeIsACandidate) {
  RequestAnalysis r = analyse(4);  // A switch 2: links 4 (to B0) and 5 (to B1)
  EXPECT_EQ(r.set_type, cp866("Д").view()[0]);
  EXPECT_EQ(r.type_name, cp866("ДКПН").str());
  ASSERT_EQ(r.candidate_count, 2);
  EXPECT_EQ(r.candidates[0].link, 4);
  EXPECT_EQ(r.candidates[0].output, 0);
  EXPECT_EQ(r.candidates[1].link, 5);
  EXPECT_EQ(r.candidates[1].output, 4);
  EXPECT_TRUE(is_candidate(r, 5, 4));
  EXPECT_FALSE(is_candidate(r, 4, 4));  // output 4 is not on link 4's B switch
}

TEST_F(Analysis, FreeLinkWithOnlyTheOtherTypeFreeGivesNoCandidate) {
  busy_output(0);                     // the only ДКПН on B switch 0
  table_set(lab.links_table, 1, 0, 0);  // and the link of A switch 0 to B switch 1
  RequestAnalysis r = analyse(1);
  EXPECT_EQ(r.link_states, "10");
  EXPECT_EQ(r.candidate_count, 0);  // output 2 is free but carries a ТКПН
  table_set(lab.set_types_table, 1, 0, 1);  // a tone telephone finds it
  r = analyse(1);
  ASSERT_EQ(r.candidate_count, 1);
  EXPECT_EQ(r.candidates[0].output, 2);
}

TEST_F(Analysis, OneFreeOutputWantedByTwoRequests) {
  busy_output(0);  // only ДКПН output 4, behind B switch 1, is left
  RequestAnalysis first = analyse(0), second = analyse(4);
  ASSERT_EQ(first.candidate_count, 1);
  ASSERT_EQ(second.candidate_count, 1);
  EXPECT_EQ(first.candidates[0].link, 1);
  EXPECT_EQ(second.candidates[0].link, 5);
  EXPECT_EQ(first.candidates[0].output, 4);
  EXPECT_EQ(second.candidates[0].output, 4);
  // The first request takes output 4 over link 1; the second finds nothing.
  busy_output(4);
  table_set(lab.links_table, 1, 0, 0);
  EXPECT_EQ(analyse(4).candidate_count, 0);
}

TEST_F(Analysis, StateTextsFollowTheSortedSetLists) {
  busy_output(4);
  busy_output(2);
  table_set(lab.links_table, 0, 2, 0);
  RequestAnalysis r = analyse(5);
  EXPECT_EQ(r.link_states, "01");
  EXPECT_EQ(r.decade_set_states, "10");  // outputs 0 and 4
  EXPECT_EQ(r.tone_set_states, "01");    // outputs 2 and 5
  table_set(lab.set_types_table, 1, 2, 1);
  r = analyse(5);
  EXPECT_EQ(r.type_name, cp866("ТКПН").str());
}

}  // namespace
