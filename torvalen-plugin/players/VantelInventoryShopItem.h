#pragma once
#include <cstdint>

// The inventory ids of the upgrade levels 1 to 3 of one shop item; 0 means
// the item has no such level.
struct VantelInventoryShopItem {
  std::uint32_t level1 = 0;
  std::uint32_t level2 = 0;
  std::uint32_t level3 = 0;

  bool operator==(const VantelInventoryShopItem&) const = default;
};
