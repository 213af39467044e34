#pragma once
// A level for the results screen's pictures: 120 enemies and 140 coins, four
// stars for a time under 600 s, for every enemy or coin and for a score of
// 20000, and a two-player game's shares as one player's.
#include "players/VantelLevelInfoManager.h"

inline void setUpResultsLevel(VantelLevelInfoManager& info) {
  info.enemyCount = 120;
  info.coinCount = 140;
  for (int i = 0; i < 4; ++i) {
    info.timeStarLimits[i] = 900.0f - 100.0f * float(i);
    info.enemyStarShares[i] = info.coinStarShares[i] = 0.25f * float(i + 1);
    info.scoreStarLimits[i] = 5000.0f * float(i + 1);
  }
  info.reservedFloats[0] = info.reservedFloats[1] = 1.0f;
}
