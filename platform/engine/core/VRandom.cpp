#include "engine/core/VRandom.h"

#include <atomic>

namespace {

// State of the shared generator; advanced atomically so that a draw from a
// worker thread cannot tear it.
std::atomic<std::uint32_t> g_sharedState{1u};

} // namespace

int vRand() {
  std::uint32_t state = g_sharedState.load(std::memory_order_relaxed);
  std::uint32_t next = VRandom::step(state);
  while (!g_sharedState.compare_exchange_weak(state, next, std::memory_order_relaxed))
    next = VRandom::step(state);
  return VRandom::output(next);
}

void vSrand(unsigned int seed) {
  g_sharedState.store(seed, std::memory_order_relaxed);
}

float vRandFloat() {
  return VRandom::toUnitFloat(vRand());
}
