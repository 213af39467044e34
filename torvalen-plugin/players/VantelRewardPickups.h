#pragma once
#include "engine/math/hkvVec3.h"

class VisObject3D_cl;

// Reward pick-ups that checkpoints and enemies spawn for the players: a
// prefab instantiated at a place, whose VantelCollectable (when it carries
// one) is told what it pays and whom it belongs to.
namespace VantelRewardPickups {

struct Order {
  float torvalen = 0.0f;
  float gold = 0.0f;
  float health = 0.0f;
  // The player it belongs to (0 or 1), or 3 for whoever comes near.
  int receiver = 3;
};

// Instantiates `prefab` at the position with the orientation (Euler angles,
// degrees) and hands the order to the pick-up. Returns the first object
// made, or null when the prefab is missing or empty (warned).
VisObject3D_cl* spawn(const char* prefab, const hkvVec3& position, const hkvVec3& orientation,
                      const Order& order);

// Counts every pick-up spawned since the program started (for the level's
// bookkeeping and its tests).
int spawnedCount();

} // namespace VantelRewardPickups
