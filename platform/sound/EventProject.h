#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}
class EventGroup;
struct ProjectData;

// A loaded event project: its name and top-level groups. Owned by the event
// system until it unloads.
class EventProject {
public:
  ~EventProject();
  Result getName(const char** name) const;
  Result getNumGroups(int* count) const;
  Result getGroupByIndex(int index, EventGroup** group) const;
  // A top-level group by name (case ignored).
  Result getGroup(const char* name, EventGroup** group) const;
  // Number of events in all groups.
  int eventCount() const;

  EventProject(const EventProject&) = delete;
  EventProject& operator=(const EventProject&) = delete;

private:
  friend class EventSystem;
  EventProject(detail::Core* core, const ProjectData& data, const std::string& folder);
  std::string m_name;
  std::vector<std::unique_ptr<EventGroup>> m_groups;
};

} // namespace snd
