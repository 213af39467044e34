#pragma once
#include <cstdint>
#include <vector>

// What the game remembers about one player between levels; written into
// the save slots and sent to the other machine. Crosses the plug-in boundary
// by value, so the order of the fields is part of the interface.
struct PlayerGlobalState {
  // Empty equipment slot.
  static constexpr std::uint32_t EMPTY_SLOT = 999;

  std::int32_t gold = 0;
  std::int32_t score = 0;
  std::uint32_t buggyId = 1; // buggy body
  std::uint32_t primaryWeaponId = 9;
  std::uint32_t secondaryWeaponId = EMPTY_SLOT;
  std::uint32_t frontRamId = 105;
  std::uint32_t sideRamId = EMPTY_SLOT; // never saved; no shop category
  std::vector<std::int32_t> ownedItemIds{1, 105, 9};
  bool endedLastLevelWithoutTorvalen = false;

  // The equipment slot of a shop category (0 primary weapon, 1 front ram,
  // 2 buggy body, 3 secondary weapon); null for any other category.
  std::uint32_t* getCategorySlot(int category);
  // The slot of a BuggyModule value (0 body, 1 front ram, 2 side ram,
  // 3 primary weapon, 4 secondary weapon); null for any other value.
  std::uint32_t* getModuleSlot(int module);
  const std::uint32_t* getModuleSlot(int module) const {
    return const_cast<PlayerGlobalState*>(this)->getModuleSlot(module);
  }

  bool ownsItem(std::int32_t id) const;
  // Removes the first occurrence; false when the id is not in the list.
  bool removeOwnedItem(std::int32_t id);

  bool operator==(const PlayerGlobalState&) const = default;
};
