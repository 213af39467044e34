#pragma once
#include <cstdint>

#include "engine/core/VString.h"

// One thing a player can own (index = inventory id). The main program's shop
// screens read the fields directly, so they keep their order and widths.
struct VantelInventoryObject {
  VString prefabFilename;    // prefab spawned for the item
  VString shopImageFilename; // shop picture
  float shopImageClipStartX = 0.0f;
  float shopImageClipEndX = 64.0f;
  float shopImageClipStartY = 0.0f;
  float shopImageClipEndY = 64.0f;
  std::int32_t itemNameStringID = 0;
  std::int32_t descriptionStringID = 0;
  std::int32_t price = 0;
  // Own price plus the prices of the lower upgrade levels of its shop item.
  std::int32_t cumulativePrice = 0;
  std::uint32_t id = 0;
  std::int32_t category = 0; // InventoryCategory
};
