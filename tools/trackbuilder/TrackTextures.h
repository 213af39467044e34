#pragma once
#include <string>
#include <vector>

#include "engine/render/VDdsImage.h"

// The textures of the tracks, drawn from code: a road per surface (u runs
// across the road from the left edge to the right edge, v along it and
// repeats), a ground and a wall per theme (both repeat each way).
namespace TrackTextures {
// Data-relative names, below the meshes' folder (a material names its
// textures relative to itself and never above it).
std::string roadName(const std::string& surface);
std::string groundName(const std::string& theme);
std::string wallName(const std::string& theme);
// Water surfaces (repeats each way).
std::string waterName();
// The drawn zones' grounds (ice, mud, conveyor; repeat each way, a
// conveyor's arrows point to +v).
std::string zoneName(const std::string& kind);
const std::vector<std::string>& drawnZoneKinds();
// The theme's default road surface and ground style.
std::string defaultSurface(const std::string& theme);
std::string defaultGround(const std::string& theme);

VDdsImage road(const std::string& surface);
VDdsImage ground(const std::string& theme);
VDdsImage wall(const std::string& theme);
VDdsImage water();
VDdsImage zone(const std::string& kind);

// Writes every texture below `dataDir`; false with a reason.
bool writeAll(const std::string& dataDir, std::string& error);
// Every name writeAll writes.
std::vector<std::string> allNames();
} // namespace TrackTextures
