#pragma once
#include <memory>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}
class Event;
class EventCategory;
class EventGroup;
class EventProject;
class MusicSystem;
class System;

class EventSystem;
// A new, uninitialised sound system.
Result createEventSystem(EventSystem** system);

// The sound system the game talks to: event projects, events by path,
// categories, the music system and the 3D listener. Main thread only.
class EventSystem {
public:
  Result getSystemObject(System** system);
  // Starts the output with room for maxChannels events playing at once.
  Result init(int maxChannels, unsigned int flags);
  // Shuts everything down and deletes this object. Events and prompts the
  // caller still holds stay valid objects that answer ERR_INVALID_HANDLE
  // until they are released.
  Result release();
  // Once per frame: fades, finished events, streamed music, loading in the
  // background; the memory output mixes its block here.
  Result update();

  // Loads a project file (name through the file access); sound files are
  // found beside it. `project` may be null.
  Result load(const char* file, EventProject** project);
  // Forgets every project: their events stop and become invalid.
  Result unload();
  Result getNumProjects(int* count) const;
  Result getProjectByIndex(int index, EventProject** project) const;
  Result getProject(const char* name, EventProject** project) const;

  // Looks up "project/group/.../event" (or "group/.../event" in any loaded
  // project); names are matched without case and '\' may stand for '/'.
  // EVENT_DEFAULT gives a new playable event, EVENT_INFO_ONLY the event's
  // shared description.
  Result getEvent(const char* path, unsigned int mode, Event** event);
  Result getGroup(const char* path, EventGroup** group);
  Result getCategory(const char* name, EventCategory** category);
  Result getMusicSystem(MusicSystem** music);

  // Listener 0 is the only one. Null leaves that attribute as it is.
  Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                 const Vector* forward, const Vector* up);
  Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                 Vector* up) const;

  Result getInfo(EventSystemInfo* info) const;

  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

private:
  friend Result createEventSystem(EventSystem** system);
  EventSystem();
  ~EventSystem();
  std::shared_ptr<detail::Core> m_core;
};

} // namespace snd
