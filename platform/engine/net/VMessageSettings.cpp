/*
 * Merges two message settings into one that satisfies both; the reliability rules live in the
 * helpers.
 */
#include "engine/net/VMessageSettings.h"

#include <algorithm>

namespace {
// Only the values 2, 3 and 4 count as reliable; any other stored number counts as unreliable.
bool isReliable(std::uint8_t r) {
  return r == VMessageSettings::RELIABLE || r == VMessageSettings::RELIABLE_ORDERED ||
         r == VMessageSettings::RELIABLE_SEQUENCED;
}
bool isSequenced(std::uint8_t r) {
  return r == VMessageSettings::UNRELIABLE_SEQUENCED || r == VMessageSettings::RELIABLE_SEQUENCED;
}

// For example, unreliable sequenced with reliable sequenced gives reliable sequenced, while
// unreliable sequenced with plain reliable gives reliable ordered.
std::uint8_t mergeReliability(std::uint8_t a, std::uint8_t b) {
  if (a == b)
    return a;
  if (a == VMessageSettings::RELIABLE_ORDERED || b == VMessageSettings::RELIABLE_ORDERED)
    return VMessageSettings::RELIABLE_ORDERED;
  const bool reliable = isReliable(a) || isReliable(b);
  const bool sequenced = isSequenced(a) || isSequenced(b);
  if (sequenced && (a == VMessageSettings::RELIABLE || b == VMessageSettings::RELIABLE))
    return VMessageSettings::RELIABLE_ORDERED; // must arrive, and never older after newer
  if (reliable)
    return sequenced ? VMessageSettings::RELIABLE_SEQUENCED : VMessageSettings::RELIABLE;
  return sequenced ? VMessageSettings::UNRELIABLE_SEQUENCED : VMessageSettings::UNRELIABLE;
}
} // namespace

void VMessageSettings::Generalize(const VMessageSettings& other) {
  // Priority numbers fall as urgency rises, so min keeps the more urgent priority; the ordering
  // channel takes the higher value below.
  m_iPriority = std::min(m_iPriority, other.m_iPriority);
  m_iReliability = mergeReliability(m_iReliability, other.m_iReliability);
  m_iOrderingChannel = std::max(m_iOrderingChannel, other.m_iOrderingChannel);
}
