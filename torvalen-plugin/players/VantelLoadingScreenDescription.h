#pragma once
#include <vector>

#include "engine/core/VString.h"
#include "players/VantelLoadingScreenText.h"

// One loading screen of the game database (index = loading-screen id).
struct VantelLoadingScreenDescription {
  VString backgroundImage;
  std::vector<VantelLoadingScreenText> texts;
};
