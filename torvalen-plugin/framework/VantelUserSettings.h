#pragma once
#include <cstdint>

#include "framework/VantelLanguages.h"

// The player's settings, passed by value between the main program and the
// plug-in: seven 32-bit ints in this order.
struct VantelUserSettings {
  std::int32_t resolutionX = 0;
  std::int32_t resolutionY = 0;
  std::int32_t gamma = 9;        // 0 to 16
  std::int32_t musicVolume = 16; // 0 to 16
  std::int32_t sfxVolume = 16;   // 0 to 16
  std::int32_t quality = 1;      // 0 low, 1 high
  std::int32_t language = VantelLanguages::German;
};
