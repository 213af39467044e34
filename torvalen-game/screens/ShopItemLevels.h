#pragma once
#include <string>

#include "players/PlayerNumber.h"

class VantelInventoryManager;
class VantelPlayerManager;
struct VantelInventoryObject;

// The up to three upgrade levels of one shop item and the shop's rules on
// them for one player: what the entry shows, what pressing accept or sell
// means, and the bookkeeping through the player manager.
struct ShopItemLevels {
  const VantelInventoryObject* level1 = nullptr; // always set for a listed item
  const VantelInventoryObject* level2 = nullptr;
  const VantelInventoryObject* level3 = nullptr;

  // Looks the ids up (0: no such level). False, with a warning naming the
  // id, when a non-zero id is not an inventory object: such an item is not
  // listed.
  bool lookUp(const VantelInventoryManager& inventory, unsigned id1, unsigned id2, unsigned id3);

  // The next level to acquire, or the top level when nothing is left.
  const VantelInventoryObject* chooseDisplayedObject(const VantelPlayerManager& pm,
                                                     PlayerNumber::Enum p) const;
  bool canUpgrade(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  bool canSwitch(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  bool isFullyUpgraded(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  bool ownsAnyLevel(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  // The highest owned level (3, 2, 1 tried in this order), or null; `top`
  // is set when no level lies above it.
  const VantelInventoryObject* ownedLevel(const VantelPlayerManager& pm, PlayerNumber::Enum p,
                                          bool& top) const;
  bool anyLevelEquipped(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;

  // Texts of the entry: the price ("" when there is nothing to pay for) and
  // the sell value ("" when nothing is owned).
  std::string priceText(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  std::string sellValueText(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  // White unless the displayed level can be neither bought nor switched to.
  bool iconIsWhite(const VantelPlayerManager& pm, PlayerNumber::Enum p) const;

  // What a press did.
  enum class Outcome { Nothing, Equipped, Bought, Upgraded, Sold, Downgraded };
  // Accept: equip an owned level that is not equipped, else upgrade, else buy.
  Outcome select(VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  // Sell: downgrade the top owned level, or sell level 1.
  Outcome sell(VantelPlayerManager& pm, PlayerNumber::Enum p) const;
  // The sound of an outcome; null for Nothing.
  static const char* soundOf(Outcome outcome);

private:
  bool owns(const VantelPlayerManager& pm, PlayerNumber::Enum p, const VantelInventoryObject* o) const;
  bool equipped(const VantelPlayerManager& pm, PlayerNumber::Enum p, const VantelInventoryObject* o) const;
};
