#pragma once
#include <cstdint>
#include <vector>

// Persistent record of one player (survives levels, goes into the saves).
struct PlayerGlobalState {
  std::int32_t gold = 0;
  std::int32_t score = 0;
  std::uint32_t buggyId = 1;
  std::uint32_t primaryWeaponId = 9;
  std::uint32_t secondaryWeaponId = 999;
  std::uint32_t frontRamId = 105;
  std::uint32_t sideRamId = 999;
  std::vector<std::int32_t> ownedItemIds{1, 105, 9};
  bool endedLastLevelWithoutTorvalen = false;
};
