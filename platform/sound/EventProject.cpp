#include "sound/EventProject.h"

#include <strings.h>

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
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(m_groups.size());
  return OK;
}

Result EventProject::getGroupByIndex(int index, EventGroup** group) const {
  if (!group || index < 0 || index >= static_cast<int>(m_groups.size()))
    return ERR_INVALID_PARAM;
  *group = m_groups[static_cast<std::size_t>(index)].get();
  return OK;
}

Result EventProject::getGroup(const char* name, EventGroup** group) const {
  if (!name || !group)
    return ERR_INVALID_PARAM;
  *group = nullptr;
  for (const std::unique_ptr<EventGroup>& g : m_groups) {
    if (strcasecmp(name, g->m_name.c_str()) == 0) {
      *group = g.get();
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

int EventProject::eventCount() const {
  int n = 0;
  for (const std::unique_ptr<EventGroup>& g : m_groups)
    n += g->eventCount();
  return n;
}

} // namespace snd
