#pragma once
#include <string>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}

// A mixing category: its volume scales every event that belongs to it.
class EventCategory {
public:
  Result getName(const char** name) const;
  // 0 silent, 1 as authored; takes effect on playing events at once.
  Result setVolume(float volume);
  Result getVolume(float* volume) const;
  float volume() const { return m_volume; }

  EventCategory(const EventCategory&) = delete;
  EventCategory& operator=(const EventCategory&) = delete;

private:
  friend class detail::Core;
  friend class EventSystem;
  EventCategory(detail::Core* core, const std::string& name, float volume)
      : m_core(core), m_name(name), m_volume(volume) {}
  detail::Core* m_core;
  std::string m_name;
  float m_volume;
};

} // namespace snd
