/*
 * Checks how message settings combine: Generalize merges another setting into the one it is called
 * on, and the result is read back through GetReliability or compared whole. The reliability table
 * lists each unordered pair once, and the first test runs every pair in both orders, so the merge
 * must not depend on which side is called. Priority must move to the more urgent value and the
 * channel to the higher one. Default construction and the three setters are checked against the
 * three-argument constructor.
 */
#include "engine/net/VMessageSettings.h"

#include <gtest/gtest.h>

namespace {

using S = VMessageSettings;

// One table row holds two reliabilities and the one expected after merging them; priority and
// channel stay fixed in the test that uses it.
struct ReliabilityCase {
  std::uint8_t a;
  std::uint8_t b;
  std::uint8_t merged;
};

// Every unordered pair: the merged reliability keeps the promises of both.
const ReliabilityCase kReliabilityCases[] = {
    {S::UNRELIABLE, S::UNRELIABLE, S::UNRELIABLE},
    {S::UNRELIABLE, S::UNRELIABLE_SEQUENCED, S::UNRELIABLE_SEQUENCED},
    {S::UNRELIABLE, S::RELIABLE, S::RELIABLE},
    {S::UNRELIABLE, S::RELIABLE_ORDERED, S::RELIABLE_ORDERED},
    {S::UNRELIABLE, S::RELIABLE_SEQUENCED, S::RELIABLE_SEQUENCED},
    {S::UNRELIABLE_SEQUENCED, S::UNRELIABLE_SEQUENCED, S::UNRELIABLE_SEQUENCED},
    {S::UNRELIABLE_SEQUENCED, S::RELIABLE, S::RELIABLE_ORDERED},
    {S::UNRELIABLE_SEQUENCED, S::RELIABLE_ORDERED, S::RELIABLE_ORDERED},
    {S::UNRELIABLE_SEQUENCED, S::RELIABLE_SEQUENCED, S::RELIABLE_SEQUENCED},
    {S::RELIABLE, S::RELIABLE, S::RELIABLE},
    {S::RELIABLE, S::RELIABLE_ORDERED, S::RELIABLE_ORDERED},
    {S::RELIABLE, S::RELIABLE_SEQUENCED, S::RELIABLE_ORDERED},
    {S::RELIABLE_ORDERED, S::RELIABLE_ORDERED, S::RELIABLE_ORDERED},
    {S::RELIABLE_ORDERED, S::RELIABLE_SEQUENCED, S::RELIABLE_ORDERED},
    {S::RELIABLE_SEQUENCED, S::RELIABLE_SEQUENCED, S::RELIABLE_SEQUENCED},
};

TEST(MessageSettings, GeneralizeMergesReliabilityInEitherOrder) {
  for (const ReliabilityCase& c : kReliabilityCases) {
    S first(S::PRIORITY_LOW, c.a, 0);
    first.Generalize(S(S::PRIORITY_LOW, c.b, 0));
    S second(S::PRIORITY_LOW, c.b, 0);
    second.Generalize(S(S::PRIORITY_LOW, c.a, 0));
    // Values are printed through int() because a uint8_t would otherwise stream as a character.
    EXPECT_EQ(first.GetReliability(), c.merged) << int(c.a) << " with " << int(c.b);
    EXPECT_EQ(second.GetReliability(), c.merged) << int(c.b) << " with " << int(c.a);
  }
}

TEST(MessageSettings, GeneralizeTakesTheMoreUrgentPriorityAndTheHigherChannel) {
  S merged(S::PRIORITY_LOW, S::UNRELIABLE, 0);
  merged.Generalize(S(S::PRIORITY_MEDIUM, S::UNRELIABLE, 4));
  EXPECT_EQ(merged, S(S::PRIORITY_MEDIUM, S::UNRELIABLE, 4));
  merged.Generalize(S(S::PRIORITY_HIGH, S::UNRELIABLE, 2));
  // HIGH wins over MEDIUM while channel 4 is kept against 2, so the two fields are merged
  // independently of each other.
  EXPECT_EQ(merged, S(S::PRIORITY_HIGH, S::UNRELIABLE, 4));
  // Low, unreliable, channel 0 is the starting point that changes nothing.
  S start(S::PRIORITY_LOW, S::UNRELIABLE, 0);
  start.Generalize(S(S::PRIORITY_IMMEDIATE, S::RELIABLE_SEQUENCED, 3));
  EXPECT_EQ(start, S(S::PRIORITY_IMMEDIATE, S::RELIABLE_SEQUENCED, 3));
}

TEST(MessageSettings, DefaultsAndSetters) {
  S settings;
  EXPECT_EQ(settings, S(S::PRIORITY_HIGH, S::RELIABLE_ORDERED, 0));
  settings.SetPriority(S::PRIORITY_LOW);
  settings.SetOrderingChannel(2);
  settings.SetReliability(S::UNRELIABLE_SEQUENCED);
  EXPECT_EQ(settings, S(S::PRIORITY_LOW, S::UNRELIABLE_SEQUENCED, 2));
}

} // namespace
