#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VString.h"

// One level of the game database (index = level id). Read by the main
// program directly, so the fields keep their order and widths.
struct VantelLevelDescription {
  VString relativeFilename;             // scene file
  std::int32_t descriptionStringID = 0; // localised name
  std::int32_t worldmapX = 0;
  std::int32_t worldmapY = 0;
  std::int32_t id = 0;
  std::int32_t followingLevelId = 0; // next level of the chain, 0 = last
  std::int32_t actId = 1;
  std::int32_t cutsceneBeforeId = 0; // 0 = none
  std::int32_t cutsceneAfterId = 0;  // 0 = none
  std::int32_t goldBudget = 0;       // trunc(levelGold * n^0.7), n = position in the chain
  std::int32_t levelNumber = 0;      // number within its act
  std::int32_t levelGold = 0;        // trunc(250 * n)
  std::int32_t balancingBuggyId = 0; // loadout of a player who drops in
  std::int32_t balancingRamId = 0;
  std::int32_t balancingPrimaryId = 0;
  std::int32_t balancingSecondaryId = 0;
  bool isLevelType2 = false;
  std::vector<std::int32_t> possibleLoadingScreens;
};
