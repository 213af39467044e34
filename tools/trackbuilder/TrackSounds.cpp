/*
 * Checks the sound names in a track description against the event paths of a sound project.
 * readEvents parses the project and flattens its group tree depth first into paths made of the
 * project name, the group names and the event name, joined by slashes. check then looks up each
 * zone sound and each mDriveThroughSound of a VantelWheelEffectZone in that flat list, and reports
 * each miss at its zone's or entity's file and line.
 */
#include "TrackSounds.h"

#include <algorithm>

#include "sound/ProjectSource.h"

namespace {
void addGroup(const snd::GroupData& group, const std::string& prefix, std::vector<std::string>& events) {
  const std::string path = prefix + "/" + group.name;
  for (const snd::EventData& event : group.events)
    events.push_back(path + "/" + event.name);
  for (const snd::GroupData& child : group.groups)
    addGroup(child, path, events);
}

// The trailing slash stays so that the prefix test in choices cannot match a sibling group that
// merely starts with the same letters; a name without a slash has no group.
std::string groupOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string choices(const std::string& name, const std::vector<std::string>& events) {
  const std::string group = groupOf(name);
  std::string out;
  for (const std::string& event : events) {
    if (!group.empty() && event.rfind(group, 0) == 0)
      out += (out.empty() ? "" : ", ") + event;
  }
  if (!out.empty())
    return "the events of " + group.substr(0, group.size() - 1) + ": " + out;
  // Reached only when no event shares the name's group, so the whole list is offered instead, or
  // "none" for an empty project.
  for (const std::string& event : events)
    out += (out.empty() ? "" : ", ") + event;
  return "the events: " + (out.empty() ? std::string("none") : out);
}
} // namespace

namespace TrackSounds {

bool readEvents(const std::string& projectXml, std::vector<std::string>& events, std::string& error) {
  snd::ProjectData project;
  if (!snd::ProjectSource::parse(projectXml, project, error))
    return false;
  events.clear();
  for (const snd::GroupData& group : project.groups)
    addGroup(group, project.name, events);
  return true;
}

std::vector<TrackDescription::Error> check(const TrackDescription& description,
                                           const std::vector<std::string>& events) {
  std::vector<TrackDescription::Error> errors;
  auto need = [&](const std::string& name, const std::string& what, const std::string& file, int line) {
    // An empty name means no sound and is never an error.
    if (name.empty() || std::find(events.begin(), events.end(), name) != events.end())
      return;
    errors.push_back({file, line, what + " \"" + name + "\" is no sound event; " + choices(name, events)});
  };
  for (const TrackDescription::Zone& zone : description.zones)
    need(zone.sound, "the zone's sound", zone.file, zone.line);
  for (const TrackDescription::Entity& entity : description.entities) {
    for (const TrackDescription::Component& component : entity.components) {
      if (component.className != "VantelWheelEffectZone")
        continue;
      for (const auto& [variable, value] : component.variables) {
        if (variable == "mDriveThroughSound")
          need(value, "mDriveThroughSound", entity.file, entity.line);
      }
    }
  }
  return errors;
}

} // namespace TrackSounds
