#pragma once
#include <cstdint>

#include "engine/math/hkvVec3.h"

// Per-level record of one player, rebuilt at every level start. Field order
// and widths cross the plug-in boundary.
struct PlayerLevelState {
  hkvVec3 position;
  hkvVec3 direction = hkvVec3(0.0f, 1.0f, 0.0f);
  std::int32_t reserved[4] = {0, 0, 0, 0};
  std::int32_t kills = 0;
  std::int32_t coins = 0;
  std::int32_t checkpoints = 0;
  float gold = 0.0f;
  float score = 0.0f;
  float trackProgress = 0.0f;
  float lateralPosition = 0.5f;
  float checkpointTime = 0.0f;
  float healthFraction = 1.0f;
  float levelTime = 0.0f;
  float torvalenFraction = 1.0f;
  bool isDead = false;
  bool isOnTrack = false;
  float collectedTorvalen = 0.0f;
  float collectedHealth = 0.0f;
  float collectedGold = 0.0f;
};
