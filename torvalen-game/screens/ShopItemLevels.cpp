/*
 * Applies the shop's rules to the up to three levels of one item for one player. The only state is
 * the three level pointers, and lookUp fills them from inventory ids. Every other answer is worked
 * out again on each call from what the player manager says the player owns and has equipped. The
 * display methods (shown level, price, sell value, icon colour) only read. select and sell change
 * the player's items through the manager, each returns an Outcome, and soundOf turns that Outcome
 * into a sound path.
 */
#include "screens/ShopItemLevels.h"

#include <cstdio>

#include "engine/Vision.h"
#include "players/PlayerGlobalState.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayerManager.h"

namespace {
// Sixteen characters hold any 32-bit int printed by %i, including its sign and terminator.
std::string number(int v) {
  char text[16];
  std::snprintf(text, sizeof(text), "%i", v);
  return text;
}
} // namespace

bool ShopItemLevels::lookUp(const VantelInventoryManager& inventory, unsigned id1, unsigned id2,
                            unsigned id3) {
  // Pointers to the members let one loop fill all three. Each slot is reset just before its id is
  // checked, so after a failure at level n the levels below n are set, level n is null and the
  // levels above keep what they held.
  const VantelInventoryObject** slots[3] = {&level1, &level2, &level3};
  const unsigned ids[3] = {id1, id2, id3};
  for (int i = 0; i < 3; ++i) {
    *slots[i] = nullptr;
    // A zero id for level 2 or 3 means that level does not exist. Ids (5, 0, 7) therefore give
    // level1 and level3 with a null level2, while a zero id for level 1 fails.
    if (ids[i] == 0 && i > 0)
      continue;
    if (ids[i] == 0 || !inventory.isKnownId(ids[i])) {
      Vision::Error.Warning("Shop: Gegenstand %u (Stufe %i) gibt es nicht, der Artikel wird nicht angeboten",
                            ids[i], i + 1);
      return false;
    }
    *slots[i] = &inventory.getInventoryObject(ids[i]);
  }
  return true;
}

bool ShopItemLevels::owns(const VantelPlayerManager& pm, PlayerNumber::Enum p,
                          const VantelInventoryObject* o) const {
  return o && pm.doesPlayerOwnItem(p, *o);
}

bool ShopItemLevels::equipped(const VantelPlayerManager& pm, PlayerNumber::Enum p,
                              const VantelInventoryObject* o) const {
  return o && pm.hasPlayerEquippedItem(p, *o);
}

// The owned levels are tried from the lowest up, and the first one owned decides. Owning level1 of
// a two-level item shows level2; owning level2 with no level3 shows level2 itself as the top;
// owning nothing shows level1.
const VantelInventoryObject* ShopItemLevels::chooseDisplayedObject(const VantelPlayerManager& pm,
                                                                   PlayerNumber::Enum p) const {
  if (owns(pm, p, level1))
    return level2 ? level2 : level1;
  if (owns(pm, p, level2))
    return level3 ? level3 : level2;
  if (owns(pm, p, level3))
    return level3;
  return level1;
}

// An upgrade needs the displayed level to be buyable and an owned level that has a next one;
// owning the top level gives false.
bool ShopItemLevels::canUpgrade(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  const VantelInventoryObject* shown = chooseDisplayedObject(pm, p);
  return shown && pm.canBuyInventoryItem(p, *shown) &&
         ((owns(pm, p, level1) && level2) || (owns(pm, p, level2) && level3));
}

bool ShopItemLevels::canSwitch(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  for (const VantelInventoryObject* o : {level1, level2, level3})
    if (owns(pm, p, o) && !equipped(pm, p, o))
      return true;
  return false;
}

// True when the owned level has nothing above it. For a two-level item (null level3), owning
// level2 gives true.
bool ShopItemLevels::isFullyUpgraded(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  return (owns(pm, p, level1) && !level2) || (owns(pm, p, level2) && !level3) || owns(pm, p, level3);
}

bool ShopItemLevels::ownsAnyLevel(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  return owns(pm, p, level1) || owns(pm, p, level2) || owns(pm, p, level3);
}

const VantelInventoryObject* ShopItemLevels::ownedLevel(const VantelPlayerManager& pm, PlayerNumber::Enum p,
                                                        bool& top) const {
  // Top is cleared first so that every return path, null included, leaves it defined.
  top = false;
  if (owns(pm, p, level3)) {
    top = true;
    return level3;
  }
  if (owns(pm, p, level2)) {
    top = !level3;
    return level2;
  }
  if (owns(pm, p, level1)) {
    top = !level2;
    return level1;
  }
  return nullptr;
}

bool ShopItemLevels::anyLevelEquipped(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  return equipped(pm, p, level1) || equipped(pm, p, level2) || equipped(pm, p, level3);
}

std::string ShopItemLevels::priceText(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  bool top = false;
  const VantelInventoryObject* owned = ownedLevel(pm, p, top);
  // No price is shown when the owned level is the top one, or when some level is owned but none is
  // equipped, because accept then equips rather than charges.
  if (top || (owned && !anyLevelEquipped(pm, p)))
    return "";
  const VantelInventoryObject* shown = chooseDisplayedObject(pm, p);
  return shown ? number(shown->price) : "";
}

std::string ShopItemLevels::sellValueText(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  bool top = false;
  const VantelInventoryObject* owned = ownedLevel(pm, p, top);
  if (!owned)
    return "";
  // Story mode pays the price times the sell factor, truncated toward zero by the int cast; any
  // other mode shows the full price.
  if (pm.getGameMode() == GameMode::Storymode)
    return number(int(float(owned->price) * VantelPlayerManager::SHOPITEM_SELL_PRICE_FACTOR));
  return number(owned->price);
}

bool ShopItemLevels::iconIsWhite(const VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  bool top = false;
  const VantelInventoryObject* owned = ownedLevel(pm, p, top);
  const VantelInventoryObject* shown = chooseDisplayedObject(pm, p);
  // The icon is white when the displayed level can be bought, when the top level is owned, or when
  // an owned level is unequipped and can be switched to.
  return (shown && pm.canBuyInventoryItem(p, *shown)) || top || (owned && !anyLevelEquipped(pm, p));
}

ShopItemLevels::Outcome ShopItemLevels::select(VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  // The levels are checked from the highest down, so a press equips an owned but unequipped level
  // before it upgrades or buys anything.
  for (const VantelInventoryObject* o : {level3, level2, level1}) {
    if (owns(pm, p, o) && !equipped(pm, p, o)) {
      pm.equipItem(p, *o);
      return Outcome::Equipped;
    }
  }
  // Upgrading from level1 is tried before upgrading from level2. The manager's bool decides
  // between Upgraded and Nothing, so a refused upgrade costs nothing.
  if (owns(pm, p, level1) && level2)
    return pm.upGradePlayerItem(p, *level1, *level2) ? Outcome::Upgraded : Outcome::Nothing;
  if (owns(pm, p, level2) && level3)
    return pm.upGradePlayerItem(p, *level2, *level3) ? Outcome::Upgraded : Outcome::Nothing;
  // Owning the top level leaves nothing to do, and a null level1 means lookUp failed, so there is
  // nothing to buy.
  if (owns(pm, p, level3) || !level1)
    return Outcome::Nothing;
  return pm.buyInventoryItem(p, *level1) ? Outcome::Bought : Outcome::Nothing;
}

ShopItemLevels::Outcome ShopItemLevels::sell(VantelPlayerManager& pm, PlayerNumber::Enum p) const {
  // Freeplay sells at full value and every other mode at the sell factor.
  const float factor =
      pm.getGameMode() == GameMode::Freeplay ? 1.0f : VantelPlayerManager::SHOPITEM_SELL_PRICE_FACTOR;
  // The downgrade reports nothing: it happened when the player no longer
  // owns the higher level.
  if (owns(pm, p, level3) && level2) {
    pm.downgradePlayerItem(p, *level3, *level2, factor);
    return owns(pm, p, level3) ? Outcome::Nothing : Outcome::Downgraded;
  }
  if (owns(pm, p, level2) && level1) {
    pm.downgradePlayerItem(p, *level2, *level1, factor);
    return owns(pm, p, level2) ? Outcome::Nothing : Outcome::Downgraded;
  }
  // Level 1 is sold only when no higher level is owned, because the two downgrade branches above
  // return first.
  if (owns(pm, p, level1))
    return pm.sellPlayerItem(p, *level1, factor) ? Outcome::Sold : Outcome::Nothing;
  return Outcome::Nothing;
}

// Buying and upgrading share one sound, and so do selling and downgrading; Nothing gets null so
// the caller can skip playing a sound.
const char* ShopItemLevels::soundOf(Outcome outcome) {
  switch (outcome) {
  case Outcome::Equipped:
    return "audio/SFX/shop/shop_equip";
  case Outcome::Bought:
  case Outcome::Upgraded:
    return "audio/SFX/shop/shop_buy";
  case Outcome::Sold:
  case Outcome::Downgraded:
    return "audio/SFX/shop/shop_sell";
  default:
    return nullptr;
  }
}
