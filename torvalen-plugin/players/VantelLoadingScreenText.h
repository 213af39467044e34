#pragma once
#include <cstdint>

// One text of a loading screen.
struct VantelLoadingScreenText {
  std::int32_t descriptionStringID = 0;
  std::int32_t alignment = 0;
  float posX = 0.0f;
  float posY = 0.0f;
};
