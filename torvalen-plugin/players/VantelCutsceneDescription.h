#pragma once
#include <cstdint>

#include "engine/core/VString.h"

// One cut-scene of the game database (index = cut-scene id).
struct VantelCutsceneDescription {
  VString relativeFilename;
  std::int32_t descriptionStringID = 0;
};
