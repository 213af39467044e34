#pragma once
#include <string>
#include <vector>

#include "EnemyLayout.h"

// The prefab sources (scene XML, exported like every other prefab) of the
// enemy types: a ground vehicle is a chassis on four wheel entities with
// its guns, explosion places, death, rewards, flash and sounds; a flyer a
// hovering body; a turret a standing base with a turning head.
namespace EnemyPrefabs {

struct Source {
  std::string name; // data-relative, "prefabs/vehicles/racingtub_lvl1.vprefab"
  std::string xml;
};

Source build(const EnemyLayout& enemy);
std::vector<Source> buildAll();
// Writes each source as <folder>/<name without .vprefab>.xml; false with a reason.
bool writeAll(const std::string& folder, std::string& error);

} // namespace EnemyPrefabs
