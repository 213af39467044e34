#pragma once
#include <cstdint>

#include "engine/math/hkvVec3.h"

// What the game knows about one player in the running level; rebuilt at
// every level start. The main program copies the record whole, so the order
// and widths of the fields are part of the plug-in's interface.
struct PlayerLevelState {
  hkvVec3 position;              // buggy position, refreshed every physics step
  hkvVec3 direction{0, 1, 0};    // buggy forward direction
  std::int32_t reserved[4] = {}; // carried by the network record only
  std::int32_t kills = 0;        // enemies killed in this level
  std::int32_t coins = 0;        // score coins collected in this level
  std::int32_t checkpoints = 0;  // checkpoints passed in this level
  float gold = 0.0f;             // gold at hand, capped at 99999 by every addition
  float score = 0.0f;
  float trackProgress = 0.0f;     // valid while isOnTrack
  float lateralPosition = 0.5f;   // across the track, 0 to 1
  float checkpointTime = 0.0f;    // clock of the last checkpoint passed
  float healthFraction = 1.0f;    // 1 - damage / maximum damage
  float levelTime = 0.0f;         // seconds since level start
  float torvalenFraction = 1.0f;  // current / maximum torvalen
  bool isDead = false;            // the buggy died for good in this level
  bool isOnTrack = false;         // the last position lay on the track's sectors
  float collectedTorvalen = 0.0f; // picked up or shared to this player
  float collectedHealth = 0.0f;
  float collectedGold = 0.0f; // earned in this level, not capped
};
