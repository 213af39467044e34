#pragma once
#include "sound/SoundTypes.h"

namespace snd {
class Event;
struct ParameterData;

// A parameter of one event; its value moves the event's pitch and volume
// along the curves the project gives it.
class EventParameter {
public:
  Result getName(const char** name) const;
  Result getRange(float* minimum, float* maximum) const;
  // Clamped to the range.
  Result setValue(float value);
  Result getValue(float* value) const;

  // What the curves make of the current value.
  float pitchOctaves() const;
  float volumeFactor() const;

  EventParameter(const EventParameter&) = delete;
  EventParameter& operator=(const EventParameter&) = delete;

private:
  friend class Event;
  EventParameter(Event* owner, const ParameterData* data);
  Event* m_owner;
  const ParameterData* m_data;
  float m_value;
};

} // namespace snd
