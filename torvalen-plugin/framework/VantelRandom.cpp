/*
 * Draws a weighted random position from a list of integer weights using the engine generator.
 */
#include "framework/VantelRandom.h"

#include "engine/core/VRandom.h"

int VantelRandom::getWeightedIndex(const std::vector<int>& weights) {
  if (weights.empty())
    return 0;
  long long sum = 0;
  for (int w : weights)
    sum += w;
  // Negative weights could make the modulus zero or negative.
  long long r = sum >= 0 ? vRand() % (sum + 1) : 0;
  long long total = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    total += weights[i];
    if (total >= r)
      return static_cast<int>(i) + 1;
  }
  return static_cast<int>(weights.size());
}
