/*
 * Front end of the event system, owning a shared core that holds projects, categories, listener
 * state, playable instances and the music system. init must succeed before load, update, getEvent
 * or getMusicSystem will work; release shuts the core down and deletes the system object. Paths
 * are split on either slash and matched case-insensitively, first against project names, then down
 * the group tree, with the last part naming the event. update drives each frame: clock, load
 * queue, instance ticks and deletion, music, and rendering into memory.
 */
#include "sound/EventSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "sound/Event.h"
#include "sound/EventCategory.h"
#include "sound/EventGroup.h"
#include "sound/EventProject.h"
#include "sound/MusicSystem.h"
#include "sound/ProjectFile.h"
#include "sound/System.h"
#include "sound/internal/Core.h"

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"

namespace snd {
namespace {

// Splits a path at '/' and '\'; empty parts are dropped.
std::vector<std::string> splitPath(const char* path) {
  std::vector<std::string> parts;
  std::string part;
  // For example, the path /P//G\E yields P, G and E.
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') {
      if (!part.empty())
        parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty())
    parts.push_back(part);
  return parts;
}

bool sameName(const char* a, const std::string& b) {
  return strcasecmp(a, b.c_str()) == 0;
}

bool finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Result createEventSystem(EventSystem** system) {
  if (!system)
    return ERR_INVALID_PARAM;
  *system = new EventSystem();
  return OK;
}

EventSystem::EventSystem() : m_core(std::make_shared<detail::Core>()) {}

EventSystem::~EventSystem() = default;

Result EventSystem::getSystemObject(System** system) {
  if (!system)
    return ERR_INVALID_PARAM;
  *system = m_core->system.get();
  return OK;
}

Result EventSystem::init(int maxChannels, unsigned int flags) {
  (void)flags;
  // A second init fails, and so does init on a core that has been shut down.
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  if (maxChannels < 1 || maxChannels > 4096)
    return ERR_INVALID_PARAM;
  // initialized is set only after the output opens, so a failure leaves the system uninitialized.
  Result r = m_core->initOutput(maxChannels);
  if (r != OK)
    return r;
  m_core->initialized = true;
  m_core->music.reset(new MusicSystem(m_core.get()));
  // Listener values set before init are kept in the core and are applied here.
  m_core->output.setListener(m_core->listenerPosition, m_core->listenerVelocity, m_core->listenerForward,
                             m_core->listenerUp);
  return OK;
}

Result EventSystem::release() {
  m_core->shutdown();
  // The caller must not use the system pointer after this; playable events still hold the core
  // through their shared pointers.
  delete this;
  return OK;
}

Result EventSystem::update() {
  detail::Core& core = *m_core;
  if (!core.initialized)
    return ERR_UNINITIALIZED;
  core.output.makeCurrent();
  const double dt = core.advanceClock();
  core.processLoadQueue(4);
  // Iterates over a copy because removeInstance changes core.instances while the loop runs.
  std::vector<Event*> current = core.instances;
  for (Event* e : current) {
    // false means a released event has finished; it is removed from the core before it is deleted,
    // so the core never keeps a dangling pointer.
    if (!e->tick(dt)) {
      core.removeInstance(e);
      delete e;
    }
  }
  core.music->update(dt);
  if (core.output.isMemory()) {
    // With no frame count set, renders a sixtieth of a second and at least one frame: 48000 Hz
    // gives 800 frames.
    int frames = core.framesPerUpdate > 0 ? core.framesPerUpdate : std::max(1, core.output.sampleRate() / 60);
    core.renderToMemory(frames);
  }
  return OK;
}

Result EventSystem::load(const char* file, EventProject** project) {
  if (project)
    *project = nullptr;
  if (!file || !*file)
    return ERR_INVALID_PARAM;
  detail::Core& core = *m_core;
  if (!core.initialized)
    return ERR_UNINITIALIZED;
  std::vector<std::uint8_t> bytes;
  std::string error;
  // The read is capped at the SoundProject file size limit.
  Result r = core.files.readAll(file, bytes, std::uint64_t(VFileLimits::SoundProject), error);
  if (r != OK) {
    // Warns only when the reader supplied a reason.
    if (!error.empty())
      Vision::Error.Warning("Sound: the project %s cannot be read (%s)", file, error.c_str());
    return r;
  }
  ProjectData data;
  r = ProjectFile::read(bytes.data(), bytes.size(), data, error);
  if (r != OK) {
    Vision::Error.Warning("Sound: the project %s is damaged: %s", file, error.c_str());
    return r;
  }
  // The folder keeps its trailing separator: sfx/main.proj gives sfx/, and a bare file name gives
  // an empty folder.
  std::string folder(file);
  std::size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  // Categories must exist before the groups are built, because group construction resolves each
  // event's category by name through findCategory.
  for (const CategoryData& c : data.categories)
    core.addCategory(c.name, c.volume);
  core.projects.emplace_back(new EventProject(&core, data, folder));
  core.music->addProject(data.music, folder);
  if (project)
    *project = core.projects.back().get();
  return OK;
}

Result EventSystem::unload() {
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  m_core->unloadProjects();
  return OK;
}

Result EventSystem::getNumProjects(int* count) const {
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(m_core->projects.size());
  return OK;
}

Result EventSystem::getProjectByIndex(int index, EventProject** project) const {
  if (!project || index < 0 || index >= static_cast<int>(m_core->projects.size()))
    return ERR_INVALID_PARAM;
  *project = m_core->projects[static_cast<std::size_t>(index)].get();
  return OK;
}

Result EventSystem::getProject(const char* name, EventProject** project) const {
  if (!name || !project)
    return ERR_INVALID_PARAM;
  for (const std::unique_ptr<EventProject>& p : m_core->projects) {
    if (sameName(name, p->m_name)) {
      *project = p.get();
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

Result EventSystem::getGroup(const char* path, EventGroup** group) {
  if (!path || !group)
    return ERR_INVALID_PARAM;
  *group = nullptr;
  std::vector<std::string> parts = splitPath(path);
  if (parts.empty())
    return ERR_EVENT_NOT_FOUND;
  for (const std::unique_ptr<EventProject>& p : m_core->projects) {
    // If the first part names this project it is skipped; otherwise it is taken as a top-level
    // group name. So P/G and G both reach group G of project P, and a path made only of a project
    // name matches nothing.
    std::size_t first = sameName(parts[0].c_str(), p->m_name) ? 1 : 0;
    if (first >= parts.size())
      continue;
    EventGroup* g = nullptr;
    if (p->getGroup(parts[first].c_str(), &g) != OK)
      continue;
    std::size_t i = first + 1;
    // Descends one subgroup per part; a missing part breaks early, so i stops short of
    // parts.size() and the next project is tried.
    for (; i < parts.size() && g; ++i) {
      EventGroup* next = nullptr;
      if (g->getGroup(parts[i].c_str(), &next) != OK)
        break;
      g = next;
    }
    if (i == parts.size()) {
      *group = g;
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

Result EventSystem::getEvent(const char* path, unsigned int mode, Event** event) {
  if (!event)
    return ERR_INVALID_PARAM;
  *event = nullptr;
  if (!path || (mode != EVENT_DEFAULT && mode != EVENT_INFO_ONLY))
    return ERR_INVALID_PARAM;
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  std::vector<std::string> parts = splitPath(path);
  // An event path needs at least a group and an event name.
  if (parts.size() < 2)
    return ERR_EVENT_NOT_FOUND;
  std::string eventName = parts.back();
  parts.pop_back();
  // The group path is rebuilt with a trailing slash, which splitPath drops again.
  std::string groupPath;
  for (const std::string& part : parts)
    groupPath += part + "/";
  EventGroup* group = nullptr;
  // Any failure to find the group becomes ERR_EVENT_NOT_FOUND, and the event is then looked up
  // only among that group's own events.
  if (getGroup(groupPath.c_str(), &group) != OK)
    return ERR_EVENT_NOT_FOUND;
  return group->getEvent(eventName.c_str(), mode, event);
}

Result EventSystem::getCategory(const char* name, EventCategory** category) {
  if (!name || !category)
    return ERR_INVALID_PARAM;
  *category = nullptr;
  for (const std::unique_ptr<EventCategory>& c : m_core->categories) {
    if (sameName(name, c->m_name)) {
      *category = c.get();
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

Result EventSystem::getMusicSystem(MusicSystem** music) {
  if (!music)
    return ERR_INVALID_PARAM;
  *music = nullptr;
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  *music = m_core->music.get();
  return OK;
}

Result EventSystem::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                            const Vector* forward, const Vector* up) {
  // Only listener 0 is supported.
  if (listener != 0)
    return ERR_INVALID_PARAM;
  // Every vector is checked before any is stored, so one non-finite vector changes nothing.
  if ((position && !finite(*position)) || (velocity && !finite(*velocity)) ||
      (forward && !finite(*forward)) || (up && !finite(*up)))
    return ERR_INVALID_PARAM;
  detail::Core& core = *m_core;
  if (position)
    core.listenerPosition = *position;
  if (velocity)
    core.listenerVelocity = *velocity;
  if (forward)
    core.listenerForward = *forward;
  if (up)
    core.listenerUp = *up;
  // Before init the values are only stored, and init applies them.
  if (core.initialized)
    core.output.setListener(core.listenerPosition, core.listenerVelocity, core.listenerForward,
                            core.listenerUp);
  return OK;
}

Result EventSystem::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                            Vector* up) const {
  if (listener != 0)
    return ERR_INVALID_PARAM;
  const detail::Core& core = *m_core;
  if (position)
    *position = core.listenerPosition;
  if (velocity)
    *velocity = core.listenerVelocity;
  if (forward)
    *forward = core.listenerForward;
  if (up)
    *up = core.listenerUp;
  return OK;
}

Result EventSystem::getInfo(EventSystemInfo* info) const {
  if (!info)
    return ERR_INVALID_PARAM;
  *info = EventSystemInfo();
  // numEvents counts event definitions across all projects, not instances.
  for (const std::unique_ptr<EventProject>& p : m_core->projects)
    info->numEvents += p->eventCount();
  for (Event* e : m_core->instances) {
    // Released events that are still waiting to be deleted are not counted as instances.
    if (e->m_released)
      continue;
    ++info->numInstances;
    unsigned int state = 0;
    // An instance whose getState fails is counted, but not as playing.
    if (e->getState(&state) == OK && (state & EVENTSTATE_PLAYING))
      ++info->numPlayingEvents;
  }
  return OK;
}

} // namespace snd
