/*
 * Measures real seconds between calls, clamped to [0, MAX_STEP_SECONDS], so a clock running
 * backwards counts as 0.
 */
#include "multiplayer/NetworkWaitStep.h"

#include <algorithm>

#include "engine/time/VClock.h"

float NetworkWaitStep::next() {
  const double now = VClock::realNow();
  const double step = m_last < 0.0 ? 0.0 : std::clamp(now - m_last, 0.0, double(MAX_STEP_SECONDS));
  m_last = now;
  return static_cast<float>(step);
}
