// The shop's rules for one item and one player over the game database's
// real items: what the entry shows, and what accept and sell do.
#include <gtest/gtest.h>

#include "PlayersTestSupport.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/ShopItemLevels.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
using Outcome = ShopItemLevels::Outcome;
// spittinglizzie I-III (primary weapons), and the buggy bodies rusty and trusty.
constexpr unsigned kLizzie1 = 12, kLizzie2 = 13, kLizzie3 = 14, kRusty = 1, kTrusty = 2;

// Points the global inventory and level-info managers at this fixture's own members for each test
// and clears them afterwards. SetUp asserts that the game database opens and that both items are
// found.
class ShopItemLevelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VantelInventoryManager::sGlobalManager = &inventory;
    VantelLevelInfoManager::sGlobalManager = &levels;
    GameDatabase database;
    ASSERT_TRUE(database.open);
    // Lizzie has three levels. Trusty has one level, and 0 fills the absent higher levels.
    ASSERT_TRUE(lizzie.lookUp(inventory, kLizzie1, kLizzie2, kLizzie3));
    ASSERT_TRUE(trusty.lookUp(inventory, kTrusty, 0, 0));
  }
  void TearDown() override {
    VantelInventoryManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
  }
  // Replaces the player's whole global state, not just the listed fields. The default primary of 9
  // matches the 9 that most cases list as owned.
  void give(int gold, std::vector<std::int32_t> owned, unsigned primary = 9) {
    PlayerGlobalState s;
    s.gold = gold;
    s.ownedItemIds = std::move(owned);
    s.primaryWeaponId = primary;
    pm.setPlayerGlobalState(P1, s);
  }
  const PlayerGlobalState& state() const { return pm.getPlayerGlobalState(P1); }
  // This is the price of a single level. Selling level 1 is paid from cumulativePrice instead.
  int price(unsigned id) const { return inventory.getInventoryObject(id).price; }

  // Collects warnings so that the lookup test can count them.
  MessageCapture capture;
  VantelInventoryManager inventory;
  VantelLevelInfoManager levels;
  VantelPlayerManager pm;
  ShopItemLevels lizzie, trusty;
};

// What the entry shows for a state of ownership.
struct DisplayCase {
  const char* name;
  int gold;
  std::vector<std::int32_t> owned;
  unsigned primary;
  unsigned shownId;
  bool canUpgrade, canSwitch, fullyUpgraded, ownsAny, white;
  bool priceEmpty, sellEmpty;
};

// Lets gtest label a failing case by its name instead of dumping its bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class ShopItemDisplay : public ShopItemLevelsTest, public ::testing::WithParamInterface<DisplayCase> {};

// Traced through the cases: owning nothing shows level 1; owning level 1 shows level 2; owning
// level 2 or 3 shows level 3, so the shown level stops at the top. The icon is white in every case
// except the broke one that owns nothing, and the sell text is empty only when no level is owned.
TEST_P(ShopItemDisplay, ShowsTheNextLevelAndWhatCanBeDone) {
  const DisplayCase& c = GetParam();
  give(c.gold, c.owned, c.primary);
  ASSERT_NE(lizzie.chooseDisplayedObject(pm, P1), nullptr);
  EXPECT_EQ(lizzie.chooseDisplayedObject(pm, P1)->id, c.shownId);
  EXPECT_EQ(lizzie.canUpgrade(pm, P1), c.canUpgrade);
  EXPECT_EQ(lizzie.canSwitch(pm, P1), c.canSwitch);
  EXPECT_EQ(lizzie.isFullyUpgraded(pm, P1), c.fullyUpgraded);
  EXPECT_EQ(lizzie.ownsAnyLevel(pm, P1), c.ownsAny);
  EXPECT_EQ(lizzie.iconIsWhite(pm, P1), c.white);
  EXPECT_EQ(lizzie.priceText(pm, P1).empty(), c.priceEmpty);
  EXPECT_EQ(lizzie.sellValueText(pm, P1).empty(), c.sellEmpty);
}

// Each instantiated test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Ownership, ShopItemDisplay,
                         ::testing::Values(DisplayCase{"broke_owns_nothing",
                                                       0,
                                                       {1, 105, 9},
                                                       9,
                                                       kLizzie1,
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       true},
                                           DisplayCase{"rich_owns_nothing",
                                                       99999,
                                                       {1, 105, 9},
                                                       9,
                                                       kLizzie1,
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       true,
                                                       false,
                                                       true},
                                           DisplayCase{"level1_equipped_rich",
                                                       99999,
                                                       {1, 105, 12},
                                                       12,
                                                       kLizzie2,
                                                       true,
                                                       false,
                                                       false,
                                                       true,
                                                       true,
                                                       false,
                                                       false},
                                           DisplayCase{"level2_not_equipped",
                                                       0,
                                                       {1, 105, 9, 13},
                                                       9,
                                                       kLizzie3,
                                                       false,
                                                       true,
                                                       false,
                                                       true,
                                                       true,
                                                       true,
                                                       false},
                                           DisplayCase{"top_level_equipped",
                                                       0,
                                                       {1, 105, 14},
                                                       14,
                                                       kLizzie3,
                                                       false,
                                                       false,
                                                       true,
                                                       true,
                                                       true,
                                                       true,
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopItemLevelsTest, BuyUpgradeEquipSellAndDowngrade) {
  pm.setGameMode(GameMode::Storymode);
  // The gold is exactly enough for all three levels, so after two upgrades the balance must land
  // at 0.
  give(price(kLizzie1) + price(kLizzie2) + price(kLizzie3), {1, 105, 9});

  // Buying the first level also equips it as the primary weapon.
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Bought);
  EXPECT_EQ(state().primaryWeaponId, kLizzie1);
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Upgraded);
  EXPECT_FALSE(pm.doesPlayerOwnItem(P1, kLizzie1)); // an upgrade removes the lower level
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Upgraded);
  EXPECT_EQ(state().gold, 0);
  // Selecting a top level that is already equipped has nothing left to do.
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Nothing); // top level, equipped

  // Equipping weapon 9 makes level 3 owned but not equipped, which turns select into a switch.
  pm.equipItem(P1, 9u);
  EXPECT_TRUE(lizzie.canSwitch(pm, P1));
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Equipped);
  EXPECT_EQ(state().primaryWeaponId, kLizzie3);

  // Story mode pays three quarters: a downgrade the sold level's own price,
  // selling level 1 its cumulative price.
  EXPECT_EQ(lizzie.sellValueText(pm, P1), std::to_string(int(price(kLizzie3) * 0.75f)));
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Downgraded);
  EXPECT_EQ(state().gold, int(price(kLizzie3) * 0.75f));
  EXPECT_EQ(state().primaryWeaponId, kLizzie2);
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Downgraded);
  const int before = state().gold;
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Sold);
  // Level 1 is the last level sold, so its cumulativePrice is what gets refunded.
  EXPECT_EQ(state().gold, before + int(inventory.getInventoryObject(kLizzie1).cumulativePrice * 0.75f));
  // Selling the last level leaves no primary weapon at all, rather than falling back to another
  // item.
  EXPECT_EQ(state().primaryWeaponId, VantelInventoryManager::INVALID_INVENTORYID);
  // Once nothing of the item is owned, sell refuses.
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Nothing);
}

TEST_F(ShopItemLevelsTest, FreeplaySellsAtFullPrice) {
  pm.setGameMode(GameMode::Freeplay);
  give(0, {1, 105, 12}, kLizzie1);
  // In free play the shown sell value is the level's own price, while the gold credited below is
  // its cumulativePrice.
  EXPECT_EQ(lizzie.sellValueText(pm, P1), std::to_string(price(kLizzie1)));
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Sold);
  EXPECT_EQ(state().gold, inventory.getInventoryObject(kLizzie1).cumulativePrice);
}

TEST_F(ShopItemLevelsTest, RefusedTransactionsChangeNothingAndPlayNoSound) {
  // The player is one gold short of level 1 and owns no level, so both buying and selling are
  // refused.
  give(price(kLizzie1) - 1, {1, 105, 9});
  const PlayerGlobalState before = state();
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Nothing); // not enough gold
  EXPECT_EQ(lizzie.sell(pm, P1), Outcome::Nothing);   // nothing owned
  // Equality over the whole state proves the refusals touched nothing, gold included.
  EXPECT_EQ(state(), before);
  // Only a refusal maps to no sound; every completed outcome checked here names a sound path.
  EXPECT_EQ(ShopItemLevels::soundOf(Outcome::Nothing), nullptr);
  EXPECT_STREQ(ShopItemLevels::soundOf(Outcome::Bought), "audio/SFX/shop/shop_buy");
  EXPECT_STREQ(ShopItemLevels::soundOf(Outcome::Equipped), "audio/SFX/shop/shop_equip");
  EXPECT_STREQ(ShopItemLevels::soundOf(Outcome::Downgraded), "audio/SFX/shop/shop_sell");

  // Upgrade without the gold for level 2.
  give(price(kLizzie2) - 1, {1, 105, 12}, kLizzie1);
  EXPECT_EQ(lizzie.select(pm, P1), Outcome::Nothing);
  EXPECT_TRUE(pm.doesPlayerOwnItem(P1, kLizzie1));

  // The starting buggy is owned and equipped: selling it is allowed, buying
  // a one-level item that is owned does nothing.
  ShopItemLevels rusty;
  ASSERT_TRUE(rusty.lookUp(inventory, kRusty, 0, 0));
  give(5000, {1, 105, 9});
  // kRusty is id 1, which the owned list contains, so this one-level item is already fully owned.
  EXPECT_EQ(rusty.select(pm, P1), Outcome::Nothing);
  EXPECT_TRUE(rusty.isFullyUpgraded(pm, P1));
  EXPECT_EQ(trusty.select(pm, P1), Outcome::Bought);
  // A bought buggy body goes into buggyId, not into the primary weapon slot.
  EXPECT_EQ(state().buggyId, kTrusty);
}

TEST_F(ShopItemLevelsTest, UnknownInventoryIdsAreNotListed) {
  ShopItemLevels item;
  // Five past the object count guarantees an id that the inventory does not hold.
  const unsigned unknown = inventory.getObjectCount() + 5;
  EXPECT_FALSE(item.lookUp(inventory, unknown, 0, 0));
  EXPECT_FALSE(item.lookUp(inventory, kLizzie1, unknown, 0));
  // An id of 0 is refused as the first level, though 0 is accepted for the absent higher levels.
  EXPECT_FALSE(item.lookUp(inventory, 0, 0, 0));
  // Each refused lookUp logs exactly one warning.
  EXPECT_EQ(capture.warnings.size(), 3u);
  EXPECT_TRUE(item.lookUp(inventory, kLizzie1, kLizzie2, 0)); // a two-level item is fine
}
} // namespace
