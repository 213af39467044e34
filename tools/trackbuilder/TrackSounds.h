#pragma once
#include <string>
#include <vector>

#include "TrackDescription.h"

// The sounds a description names must be events of the game's event project
// (data/audio/audio.xml): a zone's sound and the mDriveThroughSound of a
// VantelWheelEffectZone component. A name that is no event is an error that
// lists the choices, as a drop-down of the project's events would offer them.
namespace TrackSounds {

// The event names of an event project's source, by path
// ("audio/sfx/vehicles/drive_ice": the project, its groups, the event).
// False with the reason when the source is wrong.
bool readEvents(const std::string& projectXml, std::vector<std::string>& events, std::string& error);

// One error per named sound that is no event. The choices are the events of
// the name's group, or all events when the group has none.
std::vector<TrackDescription::Error> check(const TrackDescription& description,
                                           const std::vector<std::string>& events);

} // namespace TrackSounds
