#include "EnemyLayout.h"

#include <string_view>

namespace {
using Family = EnemyLayout::Family;
using Point = EnemyLayout::Point;

struct Row {
  const char* key;
  Family family;
  float health, topSpeedKmh;
  const char* bullet;
  float shotsPerSecond;
  int rams;
};

#define VANTEL_ENEMY_TYPE(key, family, health, speed, bullet, rate, rams)                                    \
  Row{#key, Family::family, health, speed, #bullet, rate, rams},
const Row kRows[] = {
#include "enemy_types.def"
};
#undef VANTEL_ENEMY_TYPE

// The four wheels of a ground vehicle: half track w, half wheel base l,
// hard points at height z.
std::vector<Point> fourWheels(float w, float l, float z) {
  return {{-w, l, z}, {w, l, z}, {-w, -l, z}, {w, -l, z}};
}

EnemyLayout describe(const Row& row) {
  EnemyLayout e;
  e.key = row.key;
  const std::string_view key(row.key);
  const std::size_t at = key.rfind("_lvl");
  e.type = std::string(key.substr(0, at));
  e.level = at == std::string_view::npos ? 1 : key[at + 4] - '0';
  e.family = row.family;
  e.health = row.health;
  e.topSpeedKmh = row.topSpeedKmh;
  e.bullet = std::string_view(row.bullet) == "none" ? "" : row.bullet;
  e.shotsPerSecond = row.shotsPerSecond;
  e.rams = row.rams != 0;
  const float s = 1.0f + 0.12f * float(e.level - 1);
  e.scale = s;
  const bool armed = !e.bullet.empty();
  switch (e.family) {
  case Family::Tub:
    e.wheelRadius = 0.4f;
    e.wheelWidth = 0.3f;
    e.wheels = fourWheels(1.0f * s, 1.1f * s, -0.15f);
    e.bodySize = {2.1f * s, 3.2f * s, 0.9f};
    // The head stands on the back rim of the basin, behind the rider, where
    // the players behind the tub see it.
    e.headPlace = {0.0f, -1.15f * s, 0.55f * s};
    if (armed && e.type == "spatank")
      e.muzzles = {{-1.0f * s, 0.0f, 0.15f}};
    else if (armed)
      e.muzzles = {{-0.75f * s, -0.15f * s, 0.15f}, {-0.75f * s, 0.15f * s, 0.15f}};
    break;
  case Family::Boat:
    e.wheelRadius = 0.38f;
    e.wheelWidth = 0.28f;
    e.wheels = fourWheels(0.85f * s, 1.15f * s, -0.15f);
    e.bodySize = {1.6f * s, 3.4f * s, 0.9f};
    // On the roof of the cabin.
    e.headPlace = {0.0f, -0.5f * s, 1.05f * s};
    if (armed)
      e.muzzles = {{-0.75f * s, 0.0f, 0.15f}};
    break;
  case Family::Machine:
    e.wheelRadius = 0.38f;
    e.wheelWidth = 0.3f;
    e.wheels = fourWheels(0.9f * s, 1.0f * s, -0.15f);
    e.bodySize = {2.0f * s, 3.0f * s, 1.0f};
    // On the roof of the cab.
    e.headPlace = {0.0f, -0.6f, 1.6f * s};
    if (armed)
      e.muzzles = {{-0.8f * s, 0.0f, 0.15f}};
    break;
  case Family::Truck:
    e.wheelRadius = 0.48f;
    e.wheelWidth = 0.34f;
    e.wheels = fourWheels(1.0f * s, 1.3f * s, -0.1f);
    e.bodySize = {2.0f * s, 3.6f * s, 1.2f};
    // On the roof of the cargo box.
    e.headPlace = {0.0f, -0.9f * s, 1.6f * s};
    if (armed)
      e.muzzles = {{-0.8f * s, 0.0f, 0.15f}};
    break;
  // Flyers carry their gun in a turning head under the belly, which aims
  // it at the nearest player (its barrel looks along the head's -x, as a
  // turret's does). The body is modelled round the entity's origin, so that
  // the collision box is where the body is seen.
  case Family::Flyer:
    e.bodySize = {1.4f * s, 3.0f * s, 1.2f};
    e.headPlace = {0.0f, 0.7f * s, -0.6f};
    if (armed)
      e.muzzles = {{-0.75f, 0.0f, 0.0f}};
    break;
  case Family::Blimp:
    e.bodySize = {2.8f * s, 6.4f * s, 3.2f * s};
    e.headPlace = {0.0f, 0.6f, -1.6f * s - 0.3f};
    if (armed)
      e.muzzles = {{-0.9f, 0.0f, 0.0f}};
    break;
  // A turret's body is as tall as the gun and a little more (the players'
  // level fire passes about 1.45 m above the road); its entity sits in the
  // middle of it, the base's foot at the bottom, so that the body put down
  // onto the road stands the gun on it.
  case Family::Turret:
    e.bodySize = {1.6f * s, 1.6f * s, 1.8f};
    e.headPlace = {0.0f, 0.0f, 0.75f - 0.9f};
    e.muzzles = {{-1.45f * s, -0.22f * s, 0.0f}, {-1.45f * s, 0.22f * s, 0.0f}};
    break;
  }
  if (e.family == Family::Turret) {
    e.explosionPlaces = {{0.0f, 0.0f, e.headPlace.z + 0.05f}};
  } else {
    const float l = e.bodySize.y * 0.5f;
    e.explosionPlaces = {{0.0f, l * 0.3f, 0.3f}, {0.0f, -l * 0.55f, 0.4f}};
  }
  return e;
}
} // namespace

std::string EnemyLayout::modelBase() const {
  return std::string(isTurret() ? "models/turrets/" : "models/vehicles/") + key;
}

std::string EnemyLayout::prefabName() const {
  return std::string(isTurret() ? "prefabs/turrets/" : "prefabs/vehicles/") + key + ".vprefab";
}

const std::vector<EnemyLayout>& EnemyLayout::all() {
  static const std::vector<EnemyLayout> enemies = [] {
    std::vector<EnemyLayout> list;
    for (const Row& row : kRows)
      list.push_back(describe(row));
    return list;
  }();
  return enemies;
}
