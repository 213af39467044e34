/*
 * Keeps the event list ordered by time so playback can scan it in order.
 */
#include "engine/scene/VisAnimEventList_cl.h"

#include <algorithm>
#include <cmath>

void VisAnimEventList_cl::AddEvent(float time, int id) {
  if (!std::isfinite(time))
    return;
  // upper_bound places a new event after any with the same time, so equal times keep insertion
  // order.
  auto pos = std::upper_bound(m_events.begin(), m_events.end(), time,
                              [](float t, const Event& e) { return t < e.time; });
  m_events.insert(pos, Event{time, id});
}

void VisAnimEventList_cl::RemoveEvents(int id) {
  m_events.erase(
      std::remove_if(m_events.begin(), m_events.end(), [id](const Event& e) { return e.id == id; }),
      m_events.end());
}
