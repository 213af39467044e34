/*
 * Builds a tree of groups from project data, turning each event description into a shared template
 * that carries its full path, the project folder and its resolved category. Event objects are made
 * from those templates: information-only ones come from the core, and playable ones are new
 * objects that the core tracks through addInstance. The static group accessors are shared with the
 * project, so both look up subgroups the same way, by index or by case-insensitive name. Loading
 * and freeing sound data walk the whole subtree by first collecting its templates into one list.
 */
#include "sound/EventGroup.h"

#include <strings.h>

#include "sound/Event.h"
#include "sound/ProjectData.h"
#include "sound/internal/Core.h"

namespace snd {

EventGroup::EventGroup(detail::Core* core, const GroupData& data, const std::vector<CategoryData>& categories,
                       const std::string& parentPath, const std::string& folder)
    : m_core(core), m_name(data.name) {
  // Paths grow one level per group: a project P with group G and event E gives the group path P/G
  // and the template path P/G/E.
  const std::string path = parentPath + "/" + m_name;
  for (const EventData& e : data.events) {
    auto t = std::make_shared<detail::EventTemplate>();
    t->data = e;
    t->path = path + "/" + e.name;
    t->folder = folder;
    // A category index outside the project's list is skipped, so the template keeps the category
    // it was created with.
    if (e.category >= 0 && e.category < static_cast<int>(categories.size()))
      t->category = core->findCategory(categories[static_cast<std::size_t>(e.category)].name);
    m_events.push_back(t);
  }
  for (const GroupData& g : data.groups)
    m_groups.emplace_back(new EventGroup(core, g, categories, path, folder));
}

EventGroup::~EventGroup() = default;

Result EventGroup::getName(const char** name) const {
  if (!name)
    return ERR_INVALID_PARAM;
  *name = m_name.c_str();
  return OK;
}

Result EventGroup::getNumEvents(int* count) const {
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(m_events.size());
  return OK;
}

Result EventGroup::makeEvent(const std::shared_ptr<detail::EventTemplate>& t, unsigned int mode,
                             Event** event) {
  // Information-only events come from the core's infoEvent rather than being created here.
  if (mode == EVENT_INFO_ONLY) {
    *event = m_core->infoEvent(t);
    return OK;
  }
  if (mode != EVENT_DEFAULT)
    return ERR_INVALID_PARAM;
  // Each playable event holds a shared pointer to the core, which keeps the core alive as long as
  // the event lives; addInstance lets update tick the event and later delete it.
  Event* e = new Event(m_core->shared_from_this(), t, false);
  m_core->addInstance(e);
  *event = e;
  return OK;
}

Result EventGroup::getEventByIndex(int index, unsigned int mode, Event** event) {
  if (!event)
    return ERR_INVALID_PARAM;
  *event = nullptr;
  // An out-of-range index fails before makeEvent, so *event stays null.
  if (index < 0 || index >= static_cast<int>(m_events.size()))
    return ERR_INVALID_PARAM;
  return makeEvent(m_events[static_cast<std::size_t>(index)], mode, event);
}

Result EventGroup::getEvent(const char* name, unsigned int mode, Event** event) {
  if (!event)
    return ERR_INVALID_PARAM;
  *event = nullptr;
  if (!name)
    return ERR_INVALID_PARAM;
  for (const std::shared_ptr<detail::EventTemplate>& t : m_events) {
    // Only this group's own events are searched, not its subgroups, and the first case-insensitive
    // match wins.
    if (strcasecmp(name, t->data.name.c_str()) == 0)
      return makeEvent(t, mode, event);
  }
  return ERR_EVENT_NOT_FOUND;
}

Result EventGroup::countGroups(const Groups& groups, int* count) {
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(groups.size());
  return OK;
}

Result EventGroup::groupAt(const Groups& groups, int index, EventGroup** group) {
  if (!group || index < 0 || index >= static_cast<int>(groups.size()))
    return ERR_INVALID_PARAM;
  *group = groups[static_cast<std::size_t>(index)].get();
  return OK;
}

Result EventGroup::groupNamed(const Groups& groups, const char* name, EventGroup** group) {
  if (!name || !group)
    return ERR_INVALID_PARAM;
  *group = nullptr;
  for (const std::unique_ptr<EventGroup>& g : groups) {
    // The first case-insensitive match wins; *group stays null when no group matches.
    if (strcasecmp(name, g->m_name.c_str()) == 0) {
      *group = g.get();
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

Result EventGroup::getNumGroups(int* count) const {
  return countGroups(m_groups, count);
}

Result EventGroup::getGroupByIndex(int index, EventGroup** group) const {
  return groupAt(m_groups, index, group);
}

Result EventGroup::getGroup(const char* name, EventGroup** group) const {
  return groupNamed(m_groups, name, group);
}

// Depth-first order: a group's own templates come before those of its subgroups.
void EventGroup::collect(std::vector<std::shared_ptr<detail::EventTemplate>>& out) const {
  out.insert(out.end(), m_events.begin(), m_events.end());
  for (const std::unique_ptr<EventGroup>& g : m_groups)
    g->collect(out);
}

Result EventGroup::loadEventData(bool blocking) {
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  std::vector<std::shared_ptr<detail::EventTemplate>> all;
  collect(all);
  for (const std::shared_ptr<detail::EventTemplate>& t : all) {
    // Blocking loads every sound of every template now; otherwise each template is queued, and
    // update works through the queue with processLoadQueue(4) on each call.
    if (blocking) {
      for (std::size_t i = 0; i < t->data.sounds.size(); ++i)
        m_core->ensureLoaded(*t, i);
    } else {
      m_core->queueLoad(t);
    }
  }
  return OK;
}

Result EventGroup::freeEventData(bool waitUntilReady) {
  (void)waitUntilReady;
  std::vector<std::shared_ptr<detail::EventTemplate>> all;
  collect(all);
  for (const std::shared_ptr<detail::EventTemplate>& t : all)
    m_core->freeEventData(*t);
  return OK;
}

int EventGroup::eventCount() const {
  // Counts recursively, so the total includes the events of every descendant group.
  int n = static_cast<int>(m_events.size());
  for (const std::unique_ptr<EventGroup>& g : m_groups)
    n += g->eventCount();
  return n;
}

} // namespace snd
