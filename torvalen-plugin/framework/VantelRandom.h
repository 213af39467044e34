#pragma once
#include <vector>

// Random picks on the engine's rand()-style generator (vRand).
struct VantelRandom {
  // r = vRand() mod (sum + 1); the 1-based position of the first weight at
  // which the running total reaches r. 0 for an empty list.
  static int getWeightedIndex(const std::vector<int>& weights);
};
