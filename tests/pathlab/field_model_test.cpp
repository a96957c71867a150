// Numbering of the switching field and the set-output list checks.
#include <gtest/gtest.h>

#include "pathlab/field_model.h"

namespace {

FieldStructure field(int sa, int sb, int ipa, int opb) {
  FieldStructure f;
  f.switches_a = sa, f.switches_b = sb, f.inputs_per_a = ipa, f.outputs_per_b = opb;
  // The caller gives four sizes; the other two follow from them and have to be set before links
  // can be numbered.
  field_derive(&f);
  return f;
}

TEST(FieldNumbering, DerivedMembersFollowTheOtherStage) {
  // Each A switch has one link to each B switch, so 5 links per A switch and 6 inputs per B
  // switch. Subscribers are 6 * 10 = 60, outputs 5 * 10 = 50.
  FieldStructure f = field(6, 5, 10, 10);
  EXPECT_EQ(f.links_per_a, 5);
  EXPECT_EQ(f.inputs_per_b, 6);
  EXPECT_EQ(field_subscriber_count(f), 60);
  EXPECT_EQ(field_output_count(f), 50);
}

TEST(FieldNumbering, NumbersAndPlacesAreInverse) {
  // Unequal sizes matter here: with 2 everywhere, a formula using the wrong size would still pass.
  const FieldStructure fields[] = {field(2, 2, 2, 2), field(3, 2, 7, 4), field(6, 5, 10, 10), field(4, 3, 2, 9)};
  for (const FieldStructure& f : fields) {
    // Counts on without gaps, which fixes the order as well: all lines of one switch, then the
    // next switch.
    int s = 0;
    for (int a = 0; a < f.switches_a; ++a)
      for (int i = 0; i < f.inputs_per_a; ++i, ++s) {
        ASSERT_EQ(subscriber_number(f, a, i), s);
        SwitchLine p = subscriber_place(f, s);
        EXPECT_EQ(p.sw, a);
        EXPECT_EQ(p.line, i);
      }
    // Links are checked for the round trip alone; the next test pins actual numbers.
    for (int a = 0; a < f.switches_a; ++a)
      for (int j = 0; j < f.links_per_a; ++j) {
        SwitchLine p = link_place(f, link_number(f, a, j));
        EXPECT_EQ(p.sw, a);
        EXPECT_EQ(p.line, j);
      }
    int n = 0;
    for (int b = 0; b < f.switches_b; ++b)
      for (int o = 0; o < f.outputs_per_b; ++o, ++n) {
        ASSERT_EQ(output_number(f, b, o), n);
        SwitchLine p = output_place(f, n);
        EXPECT_EQ(p.sw, b);
        EXPECT_EQ(p.line, o);
      }
  }
}

TEST(FieldNumbering, KnownNumbersOfAThreeByTwoField) {
  // Switch times lines per switch plus line: 2 * 4 + 1 = 9, 2 * 2 + 1 = 5, 1 * 3 + 2 = 5.
  FieldStructure f = field(3, 2, 4, 3);
  EXPECT_EQ(subscriber_number(f, 2, 1), 9);
  EXPECT_EQ(link_number(f, 2, 1), 5);
  EXPECT_EQ(output_number(f, 1, 2), 5);
}

TEST(SetOutputs, SortKeepsEntriesBeyondTheCount) {
  int outputs[5] = {7, 3, 5, 1, 0};
  outputs_sort(outputs, 3);
  EXPECT_EQ(outputs[0], 3);
  EXPECT_EQ(outputs[1], 5);
  EXPECT_EQ(outputs[2], 7);
  EXPECT_EQ(outputs[3], 1);  // beyond the count: untouched
}

TEST(SetOutputs, RepeatsAndSharedOutputs) {
  int a[] = {4, 2, 9};
  int b[] = {1, 9};
  // The two 1s are not neighbours, so comparing adjacent entries would miss them.
  int c[] = {1, 3, 1};
  EXPECT_FALSE(outputs_repeat(a, 3));
  EXPECT_TRUE(outputs_repeat(c, 3));
  EXPECT_FALSE(outputs_repeat(c, 2));  // the repeat lies beyond the count
  EXPECT_TRUE(outputs_shared(b, 2, a, 3));
  EXPECT_FALSE(outputs_shared(b, 1, a, 3));
  EXPECT_TRUE(outputs_contain(a, 3, 9));
  EXPECT_FALSE(outputs_contain(a, 2, 9));
}

}  // namespace
