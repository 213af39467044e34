/*
 * Holds a project's top-level groups, each built from the project data with the project name as
 * the root of its paths and the file's folder passed down. Group lookups reuse the shared static
 * accessors of the group class.
 */
#include "sound/EventProject.h"

#include "sound/EventGroup.h"
#include "sound/ProjectData.h"

namespace snd {

EventProject::EventProject(detail::Core* core, const ProjectData& data, const std::string& folder)
    : m_name(data.name) {
  for (const GroupData& g : data.groups)
    m_groups.emplace_back(new EventGroup(core, g, data.categories, m_name, folder));
}

EventProject::~EventProject() = default;

Result EventProject::getName(const char** name) const {
  if (!name)
    return ERR_INVALID_PARAM;
  *name = m_name.c_str();
  return OK;
}

Result EventProject::getNumGroups(int* count) const {
  return EventGroup::countGroups(m_groups, count);
}

Result EventProject::getGroupByIndex(int index, EventGroup** group) const {
  return EventGroup::groupAt(m_groups, index, group);
}

Result EventProject::getGroup(const char* name, EventGroup** group) const {
  return EventGroup::groupNamed(m_groups, name, group);
}

int EventProject::eventCount() const {
  int n = 0;
  // Each group's count already includes its nested groups, so this sum covers every event in the
  // project.
  for (const std::unique_ptr<EventGroup>& g : m_groups)
    n += g->eventCount();
  return n;
}

} // namespace snd
