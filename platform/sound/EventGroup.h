#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
struct EventTemplate;
} // namespace detail
class Event;
struct CategoryData;
struct GroupData;

// A group of events and subgroups inside a project.
class EventGroup {
public:
  ~EventGroup();
  Result getName(const char** name) const;
  Result getNumEvents(int* count) const;
  // mode as for EventSystem::getEvent.
  Result getEventByIndex(int index, unsigned int mode, Event** event);
  Result getEvent(const char* name, unsigned int mode, Event** event);
  Result getNumGroups(int* count) const;
  Result getGroupByIndex(int index, EventGroup** group) const;
  Result getGroup(const char* name, EventGroup** group) const;
  // Reads the sound data of every event in this group and below: at once
  // when blocking, otherwise a few files per update.
  Result loadEventData(bool blocking);
  // Lets go of that sound data (sounds still playing keep theirs).
  Result freeEventData(bool waitUntilReady);
  int eventCount() const;

  EventGroup(const EventGroup&) = delete;
  EventGroup& operator=(const EventGroup&) = delete;

private:
  friend class EventProject;
  friend class EventSystem;
  EventGroup(detail::Core* core, const GroupData& data, const std::vector<CategoryData>& categories,
             const std::string& parentPath, const std::string& folder);
  void collect(std::vector<std::shared_ptr<detail::EventTemplate>>& out) const;
  Result makeEvent(const std::shared_ptr<detail::EventTemplate>& t, unsigned int mode, Event** event);
  // The subgroup accessors over a list of groups: a group's own and a
  // project's.
  using Groups = std::vector<std::unique_ptr<EventGroup>>;
  static Result countGroups(const Groups& groups, int* count);
  static Result groupAt(const Groups& groups, int index, EventGroup** group);
  static Result groupNamed(const Groups& groups, const char* name, EventGroup** group);

  detail::Core* m_core;
  std::string m_name;
  std::vector<std::shared_ptr<detail::EventTemplate>> m_events;
  std::vector<std::unique_ptr<EventGroup>> m_groups;
};

} // namespace snd
