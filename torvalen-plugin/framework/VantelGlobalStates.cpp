/*
 * Implements the two-word state bit set. Single-state calls are range-checked and map state n to
 * word n / 64, bit n % 64. The whole-set operations work word by word without checks, which holds
 * because states can only get in through set.
 */
#include "framework/VantelGlobalStates.h"

#include <bit>

#include "engine/Vision.h"

// Each out-of-range state in the list is dropped with its own warning; the rest are still set.
VantelGlobalStates::VantelGlobalStates(std::initializer_list<VantelStates::Enum> states) {
  for (VantelStates::Enum s : states)
    set(s);
}

bool VantelGlobalStates::checkRange(int state) const {
  if (isValidState(state))
    return true;
  Vision::Error.Warning("VantelGlobalStates: state %i is outside 0 to %i and is ignored", state,
                        VantelStates::StateCount - 1);
  return false;
}

void VantelGlobalStates::set(VantelStates::Enum state) {
  // Example: state 70 goes to word 1, bit 6.
  if (checkRange(state))
    m_words[state / 64] |= std::uint64_t{1} << (state % 64);
}

void VantelGlobalStates::unset(VantelStates::Enum state) {
  if (checkRange(state))
    m_words[state / 64] &= ~(std::uint64_t{1} << (state % 64));
}

bool VantelGlobalStates::isSet(VantelStates::Enum state) const {
  if (!checkRange(state))
    return false;
  return (m_words[state / 64] >> (state % 64)) & 1u;
}

int VantelGlobalStates::count() const {
  // Bits 72 and above are never set, because set refuses them, so the two popcounts count only
  // real states.
  return std::popcount(m_words[0]) + std::popcount(m_words[1]);
}

bool VantelGlobalStates::containsAll(const VantelGlobalStates& mask) const {
  // An empty mask is contained in every set, including an empty one.
  return (m_words[0] & mask.m_words[0]) == mask.m_words[0] &&
         (m_words[1] & mask.m_words[1]) == mask.m_words[1];
}

void VantelGlobalStates::add(const VantelGlobalStates& other) {
  m_words[0] |= other.m_words[0];
  m_words[1] |= other.m_words[1];
}

void VantelGlobalStates::remove(const VantelGlobalStates& other) {
  m_words[0] &= ~other.m_words[0];
  m_words[1] &= ~other.m_words[1];
}
