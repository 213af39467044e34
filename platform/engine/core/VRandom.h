#pragma once
// Seedable pseudo-random generator with the C runtime's range (0..32767), so
// that draws written against rand() repeat exactly on every platform.
//
// Algorithm (fixed, never depends on the C library): the classic linear
// congruential generator of the C standard's example,
//   state = state * 1103515245 + 12345   (mod 2^32)
//   result = bits 16..30 of the new state.
// A new generator and the shared one start as if seeded with 1. Bit 31 of the
// state never reaches the result, so seeds that differ only in bit 31 give the
// same sequence.
#include <cstdint>

class VRandom {
public:
  static constexpr int randMax = 32767;

  explicit VRandom(unsigned int seed = 1) : m_state(seed) {}

  void seed(unsigned int seed) { m_state = seed; }
  // 0..randMax.
  int next() {
    m_state = step(m_state);
    return output(m_state);
  }
  // next() / randMax: 0..1, both ends included.
  float nextFloat() { return toUnitFloat(next()); }

  static constexpr std::uint32_t step(std::uint32_t state) { return state * 1103515245u + 12345u; }
  static constexpr int output(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }
  static constexpr float toUnitFloat(int value) { return static_cast<float>(value) / randMax; }

private:
  std::uint32_t m_state;
};

// The process-wide generator, for code that would call rand() and srand().
// Draws from several threads are safe, though their order is then not
// repeatable.
int vRand();
void vSrand(unsigned int seed);
// vRand() / 32767: 0..1, both ends included.
float vRandFloat();
