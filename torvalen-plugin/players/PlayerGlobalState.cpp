/*
 * Maps shop categories and buggy modules to a player's equipment-id fields, and searches or edits
 * the list of owned item ids.
 */
#include "players/PlayerGlobalState.h"

#include <algorithm>

std::uint32_t* PlayerGlobalState::getCategorySlot(int category) {
  switch (category) {
  // Category numbering differs from module numbering: category 0 is the primary weapon, and no
  // category reaches sideRamId.
  case 0:
    return &primaryWeaponId;
  case 1:
    return &frontRamId;
  case 2:
    return &buggyId;
  case 3:
    return &secondaryWeaponId;
  default:
    return nullptr;
  }
}

std::uint32_t* PlayerGlobalState::getModuleSlot(int module) {
  switch (module) {
  case 0:
    return &buggyId;
  case 1:
    return &frontRamId;
  case 2:
    return &sideRamId;
  case 3:
    return &primaryWeaponId;
  case 4:
    return &secondaryWeaponId;
  default:
    return nullptr;
  }
}

bool PlayerGlobalState::ownsItem(std::int32_t id) const {
  return std::find(ownedItemIds.begin(), ownedItemIds.end(), id) != ownedItemIds.end();
}

bool PlayerGlobalState::removeOwnedItem(std::int32_t id) {
  // Only the first match is erased, so a duplicated id still counts as owned afterwards.
  auto it = std::find(ownedItemIds.begin(), ownedItemIds.end(), id);
  if (it == ownedItemIds.end())
    return false;
  ownedItemIds.erase(it);
  return true;
}
