// Seedable rand()-style generator.
#include "engine/core/VRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace {

// Collects the next count values of r in order.
std::vector<int> draw(VRandom& r, int count) {
  std::vector<int> v(count);
  for (int& x : v)
    x = r.next();
  return v;
}

TEST(VRandomTest, KnownSequence) {
  // The C standard's example generator, seeded with 1, as published.
  VRandom r(1);
  EXPECT_EQ(draw(r, 5), (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
  VRandom byDefault;
  // The default constructor behaves as seed 1.
  EXPECT_EQ(draw(byDefault, 5), (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
  VRandom r42(42);
  EXPECT_EQ(draw(r42, 5), (std::vector<int>{19081, 17033, 15269, 25461, 13856}));
}

TEST(VRandomTest, RangeAndSpread) {
  VRandom r(12345);
  // 2^20 draws over 8 buckets of 4096 values each, since 32767 >> 12 is 7. Each bucket should hold
  // about 131072 draws, within kDraws / 100 = 10485.
  constexpr int kDraws = 1 << 20;
  std::array<int, 8> buckets{};
  int lowest = VRandom::randMax, highest = 0, odd = 0;
  for (int i = 0; i < kDraws; ++i) {
    const int v = r.next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, VRandom::randMax);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    odd += v & 1;
    ++buckets[v >> 12];
  }
  EXPECT_EQ(VRandom::randMax, 32767);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 32767);
  // About half the draws should be odd, within 1%.
  EXPECT_NEAR(odd, kDraws / 2, kDraws / 100);
  for (int count : buckets)
    EXPECT_NEAR(count, kDraws / 8, kDraws / 100);
}

TEST(VRandomTest, SeedsRepeatAndDiffer) {
  VRandom a(777), b(777);
  EXPECT_EQ(draw(a, 1000), draw(b, 1000));

  // Reseeding restarts the sequence.
  const std::vector<int> first = (a.seed(5), draw(a, 100));
  a.seed(5);
  EXPECT_EQ(draw(a, 100), first);

  // Every pair of these seeds must give different first 32 draws.
  const unsigned seeds[] = {0, 1, 2, 3, 1000, 0x7FFFFFFF, 0xFFFFFFFE};
  std::vector<std::vector<int>> sequences;
  for (unsigned s : seeds) {
    VRandom r(s);
    sequences.push_back(draw(r, 32));
  }
  for (size_t i = 0; i < sequences.size(); ++i)
    for (size_t j = i + 1; j < sequences.size(); ++j)
      EXPECT_NE(sequences[i], sequences[j]) << seeds[i] << " and " << seeds[j];
}

TEST(VRandomTest, FloatsCoverZeroToOne) {
  EXPECT_EQ(VRandom::toUnitFloat(0), 0.0f);
  EXPECT_EQ(VRandom::toUnitFloat(VRandom::randMax), 1.0f);
  VRandom r(99), same(99);
  for (int i = 0; i < 10000; ++i) {
    const float f = r.nextFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    // nextFloat is next() / 32767, so both 0 and 1 are reachable.
    ASSERT_EQ(f, float(same.next()) / 32767.0f);
  }
}

TEST(VRandomTest, SharedGeneratorFollowsTheSameAlgorithm) {
  // vSrand and vRand drive one shared generator, expected to follow the same algorithm as VRandom.
  vSrand(2024);
  VRandom r(2024);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(vRand(), r.next());
  vSrand(2024);
  VRandom again(2024);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(vRandFloat(), again.nextFloat());
}

TEST(VRandomTest, SharedGeneratorLosesNoDrawAcrossThreads) {
  // However the threads interleave, together they consume exactly the first
  // N draws of the sequence.
  constexpr int kThreads = 4, kPerThread = 20000;
  vSrand(31337);
  std::vector<std::vector<int>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < kPerThread; ++i)
        results[t].push_back(vRand());
    });
  for (std::thread& th : threads)
    th.join();

  std::vector<int> all;
  for (const auto& v : results)
    all.insert(all.end(), v.begin(), v.end());
  VRandom r(31337);
  std::vector<int> expected = draw(r, kThreads * kPerThread);
  // Sorting both turns the check into a multiset comparison, since the order of draws across
  // threads is not fixed.
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

} // namespace
