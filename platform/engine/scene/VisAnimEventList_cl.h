#pragma once
#include <vector>

// Animation events of an animation control: ids at times of its sequence
// (seconds). When playback passes an event's time the control's listeners
// get the engine message VIS_MSG_EVENT with the id (see
// VisSkeletalAnimControl_cl).
class VisAnimEventList_cl {
public:
  struct Event {
    float time;
    int id;
  };
  void AddEvent(float time, int id);
  void RemoveEvents(int id);
  void RemoveAllEvents() { m_events.clear(); }
  int GetEventCount() const { return int(m_events.size()); }
  const Event& GetEvent(int index) const { return m_events[std::size_t(index)]; }
  const std::vector<Event>& getEvents() const { return m_events; }

private:
  std::vector<Event> m_events; // sorted by time, then insertion order
};
