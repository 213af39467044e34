#pragma once
#include <cstdint>
#include <initializer_list>

#include "framework/VantelStates.h"

// A set of global states: 72 bits in two 64-bit words (bit n stands for
// state n; bits 72 and above stay 0). The main program and the plug-in pass
// it by const reference, so the layout is part of the plug-in's interface.
//
// A state outside 0..71 is refused with a warning through the error object:
// setting or clearing it changes nothing and it is never reported as set.
class VantelGlobalStates {
public:
  VantelGlobalStates() = default;
  VantelGlobalStates(std::initializer_list<VantelStates::Enum> states);

  static bool isValidState(int state) { return state >= 0 && state < VantelStates::StateCount; }

  void set(VantelStates::Enum state);
  void unset(VantelStates::Enum state);
  bool isSet(VantelStates::Enum state) const;

  void clear() { m_words[0] = m_words[1] = 0; }
  bool isEmpty() const { return m_words[0] == 0 && m_words[1] == 0; }
  // Number of states in the set.
  int count() const;
  // True when every state of `mask` is in this set.
  bool containsAll(const VantelGlobalStates& mask) const;

  // Adds / removes every state of `other`.
  void add(const VantelGlobalStates& other);
  void remove(const VantelGlobalStates& other);

  std::uint64_t getWord(int index) const { return m_words[index & 1]; }

  friend bool operator==(const VantelGlobalStates& a, const VantelGlobalStates& b) {
    return a.m_words[0] == b.m_words[0] && a.m_words[1] == b.m_words[1];
  }

private:
  bool checkRange(int state) const;

  std::uint64_t m_words[2] = {0, 0};
};
