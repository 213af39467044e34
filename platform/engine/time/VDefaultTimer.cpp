#include "engine/time/VDefaultTimer.h"

#include <algorithm>

#include "engine/time/VClock.h"

void VDefaultTimer::Init() {
  m_last = VClock::now();
  m_time = 0.0;
  m_diff = 0.0f;
  m_initialized = true;
}

void VDefaultTimer::Update() {
  if (!m_initialized)
    Init();
  // The difference set for the current frame (possibly snapped) is the one
  // that counts towards the time.
  m_time += m_diff;
  double now = VClock::now();
  double measured = std::max(0.0, now - m_last);
  m_last = now;
  if (m_frozen || m_paused) {
    m_diff = 0.0f;
    return;
  }
  if (m_maxDiff > 0.0f)
    measured = std::min(measured, static_cast<double>(m_maxDiff));
  m_diff = static_cast<float>(measured) * m_scale;
}
