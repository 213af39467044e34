#pragma once
#include <memory>
#include <vector>

#include <AL/al.h>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
struct EventTemplate;
struct SoundBuffer;
} // namespace detail
class EventCategory;
class EventParameter;

// One event: a playable instance (EventSystem::getEvent with EVENT_DEFAULT),
// or the information-only description of an event (EVENT_INFO_ONLY), which
// answers ERR_EVENT_INFO_ONLY to everything that would play it.
class Event {
public:
  // Starts (or restarts) the event with one of its sounds.
  Result start();
  // immediate false lets the event fade out over its fade-out time.
  Result stop(bool immediate = false);
  Result setPaused(bool paused);
  Result getPaused(bool* paused) const;
  // Gain on top of the project's volume (1 unchanged).
  Result setVolume(float volume);
  Result getVolume(float* volume) const;
  // Pitch offset on top of the project's pitch.
  Result setPitch(float pitch, PitchUnits units = PitchUnits::Octaves);
  Result getPitch(float* pitch, PitchUnits units = PitchUnits::Octaves) const;
  // Position, velocity (units per second, for the doppler shift) and
  // orientation; null leaves one as it is. 2D events keep but ignore them.
  Result set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation);
  Result get3DAttributes(Vector* position, Vector* velocity, Vector* orientation) const;
  // A parameter by name (case ignored); owned by the event.
  Result getParameter(const char* name, EventParameter** parameter);
  Result getNumParameters(int* count) const;
  Result getParameterByIndex(int index, EventParameter** parameter);
  // EVENTSTATE_* bits.
  Result getState(unsigned int* state);
  Result getName(const char** name) const;
  // "project/group/.../event".
  Result getPath(const char** path) const;
  Result getCategory(EventCategory** category) const;
  // A playable event stops (fading out when it was told to stop and has a
  // fade-out) and is deleted; freeEventData also lets go of the event's
  // sound data. An information-only event stays; only its data is freed.
  Result release(bool freeEventData = false, bool waitUntilReady = true);

  bool isInfoOnly() const { return m_infoOnly; }
  // The gain and pitch factor the event plays with now (tests, debugging).
  float effectiveGain() const;
  float effectivePitch() const;

  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

private:
  friend class detail::Core;
  friend class EventGroup;
  friend class EventSystem;
  friend class EventParameter;
  Event(const std::shared_ptr<detail::Core>& core, const std::shared_ptr<detail::EventTemplate>& t,
        bool infoOnly);
  Result usable() const;
  void applyMix();
  void apply3D();
  void stopVoice();
  // Per update: fades and the end of the sound. false once a released
  // event has finished and may be deleted.
  bool tick(double dt);
  bool voicePlaying();
  void invalidate();

  // Playable events keep their system's state alive; the information-only
  // ones belong to it.
  std::shared_ptr<detail::Core> m_keepAlive;
  detail::Core* m_core;
  std::shared_ptr<detail::EventTemplate> m_template;
  std::vector<std::unique_ptr<EventParameter>> m_parameters;
  bool m_infoOnly;
  bool m_valid = true;
  bool m_released = false;

  float m_volume = 1.0f;
  float m_pitch = 0.0f; // octaves
  bool m_paused = false;
  Vector m_position;
  Vector m_velocity;
  Vector m_orientation{0.0f, 0.0f, 1.0f};

  ALuint m_source = 0;
  std::shared_ptr<detail::SoundBuffer> m_buffer;
  bool m_playing = false;
  bool m_fading = false;
  float m_fade = 1.0f;
  bool m_error = false;
};

} // namespace snd
