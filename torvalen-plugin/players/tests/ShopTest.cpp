// Shop transactions on the game database's real items: buying, selling,
// upgrading, downgrading, equipping, reverting and the drop-in loadout.
#include <gtest/gtest.h>

#include <vector>

#include "PlayersTestSupport.h"
#include "engine/core/VSmartPtr.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelResetGlobalPlayerStateAction.h"

namespace {
// Items of the database: basic buggy, a better one, primary weapon
// levels I-III, the starting primary weapon and the starting ram.
constexpr unsigned kRusty = 1, kTrusty = 2, kLizzie1 = 12, kLizzie2 = 13, kLizzie3 = 14, kEve1 = 9,
                   kRam1 = 105;
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

struct BoughtCounter : IVisCallbackHandler_cl {
  BoughtCounter() { VantelPlayerManager::OnPlayerBoughtEquipment.RegisterCallback(this); }
  ~BoughtCounter() override { VantelPlayerManager::OnPlayerBoughtEquipment.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
  int count = 0;
};

class ShopTest : public ::testing::Test {
protected:
  void SetUp() override {
    VantelInventoryManager::sGlobalManager = &inventory;
    VantelLevelInfoManager::sGlobalManager = &levels;
    GameDatabase database;
    ASSERT_TRUE(database.open);
    ASSERT_TRUE(inventory.isKnownId(kLizzie3));
  }
  void TearDown() override {
    VantelInventoryManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
  }
  void setGold(PlayerNumber::Enum p, int gold) {
    PlayerGlobalState s = manager.getPlayerGlobalState(p);
    s.gold = gold;
    manager.setPlayerGlobalState(p, s);
  }
  const PlayerGlobalState& state(PlayerNumber::Enum p = P1) const { return manager.getPlayerGlobalState(p); }
  int price(unsigned id) const { return inventory.getInventoryObject(id).price; }

  MessageCapture capture;
  VantelInventoryManager inventory;
  VantelLevelInfoManager levels;
  VantelPlayerManager manager;
  BoughtCounter bought;
};
} // namespace

TEST_F(ShopTest, BuyChargesEquipsAndLists) {
  ASSERT_EQ(price(kLizzie1), 280);
  setGold(P1, 279);
  EXPECT_FALSE(manager.canBuyInventoryItem(P1, kLizzie1));
  EXPECT_FALSE(manager.buyInventoryItem(P1, kLizzie1)); // not enough gold: nothing changes
  EXPECT_EQ(state().gold, 279);
  EXPECT_EQ(state().primaryWeaponId, kEve1);
  EXPECT_EQ(bought.count, 0);

  setGold(P1, 280); // exactly the price
  EXPECT_TRUE(manager.canBuyInventoryItem(P1, kLizzie1));
  EXPECT_TRUE(manager.buyInventoryItem(P1, kLizzie1));
  EXPECT_EQ(state().gold, 0);
  EXPECT_EQ(state().primaryWeaponId, kLizzie1);
  EXPECT_EQ(state().ownedItemIds, (std::vector<std::int32_t>{1, 105, 9, 12}));
  EXPECT_EQ(bought.count, 1);
  EXPECT_TRUE(manager.doesPlayerOwnItem(P1, kLizzie1));
  EXPECT_TRUE(manager.hasPlayerEquippedItem(P1, kLizzie1));
  EXPECT_FALSE(manager.hasPlayerEquippedItem(P1, kEve1));
  EXPECT_FALSE(manager.canBuyInventoryItem(P1, kLizzie1)); // owned

  // The equipped item cannot be bought again, whatever the gold.
  setGold(P1, 5000);
  EXPECT_FALSE(manager.buyInventoryItem(P1, kLizzie1));
  EXPECT_EQ(state().gold, 5000);
  // An owned but unequipped item of a slot category is bought again.
  manager.equipItem(P1, kEve1);
  EXPECT_EQ(state().primaryWeaponId, kEve1);
  EXPECT_TRUE(manager.buyInventoryItem(P1, kLizzie1));
  EXPECT_EQ(state().gold, 5000 - 280);
  EXPECT_EQ(state().ownedItemIds, (std::vector<std::int32_t>{1, 105, 9, 12, 12}));
  EXPECT_EQ(bought.count, 2);
  // Player 2 is untouched.
  EXPECT_EQ(state(P2), PlayerGlobalState());

  // Ids the inventory does not know.
  for (unsigned id : {0u + static_cast<unsigned>(inventory.getObjectCount()), 999u, 4000000000u}) {
    EXPECT_FALSE(manager.buyInventoryItem(P1, id));
    EXPECT_FALSE(manager.canBuyInventoryItem(P1, id));
    EXPECT_FALSE(manager.sellPlayerItem(P1, id, 0.75f));
    EXPECT_FALSE(manager.upGradePlayerItem(P1, kLizzie1, id));
  }
  EXPECT_EQ(bought.count, 2);
}

TEST_F(ShopTest, SellGivesBackPartOfTheLine) {
  setGold(P1, 10000);
  ASSERT_TRUE(manager.buyInventoryItem(P1, kTrusty));
  ASSERT_TRUE(manager.buyInventoryItem(P1, kLizzie3));
  ASSERT_EQ(inventory.getInventoryObject(kLizzie3).cumulativePrice, 280 + 1200 + 2900);
  const int gold = state().gold;

  struct Case {
    unsigned id;
    int refund;
    std::uint32_t PlayerGlobalState::*slot;
    std::uint32_t after;
  };
  const Case cases[] = {
      {kTrusty, 367, &PlayerGlobalState::buggyId, kRusty},        // trunc(490 x 0.75); basic buggy back
      {kLizzie3, 3285, &PlayerGlobalState::primaryWeaponId, 999}, // trunc(4380 x 0.75); slot emptied
      {kRam1, 0, &PlayerGlobalState::frontRamId, 999},
  };
  int expectedGold = gold;
  for (const Case& c : cases) {
    EXPECT_TRUE(manager.sellPlayerItem(P1, c.id, VantelPlayerManager::SHOPITEM_SELL_PRICE_FACTOR)) << c.id;
    expectedGold += c.refund;
    EXPECT_EQ(state().gold, expectedGold) << c.id;
    EXPECT_EQ(state().*c.slot, c.after) << c.id;
    EXPECT_FALSE(manager.doesPlayerOwnItem(P1, c.id));
    // Selling what is not owned fails and pays nothing.
    EXPECT_FALSE(manager.sellPlayerItem(P1, c.id, 0.75f));
    EXPECT_EQ(state().gold, expectedGold);
  }
  // Selling an unequipped item keeps the slot.
  ASSERT_TRUE(manager.buyInventoryItem(P1, kLizzie1));
  manager.equipItem(P1, kEve1);
  EXPECT_TRUE(manager.sellPlayerItem(P1, kLizzie1, 0.75f));
  EXPECT_EQ(state().primaryWeaponId, kEve1);
}

TEST_F(ShopTest, UpgradeAndDowngrade) {
  setGold(P1, 2000);
  ASSERT_TRUE(manager.buyInventoryItem(P1, kLizzie1));
  EXPECT_TRUE(manager.upGradePlayerItem(P1, kLizzie1, kLizzie2));
  EXPECT_EQ(state().gold, 2000 - 280 - 1200);
  EXPECT_EQ(state().primaryWeaponId, kLizzie2);
  EXPECT_FALSE(manager.doesPlayerOwnItem(P1, kLizzie1));
  EXPECT_TRUE(manager.doesPlayerOwnItem(P1, kLizzie2));
  EXPECT_TRUE(capture.warnings.empty());

  // Too expensive: nothing changes.
  EXPECT_FALSE(manager.upGradePlayerItem(P1, kLizzie2, kLizzie3));
  EXPECT_TRUE(manager.doesPlayerOwnItem(P1, kLizzie2));

  manager.downgradePlayerItem(P1, kLizzie2, kLizzie1, 0.75f);
  EXPECT_EQ(state().gold, 520 + 900); // trunc(1200 x 0.75), its own price only
  EXPECT_EQ(state().primaryWeaponId, kLizzie1);
  EXPECT_TRUE(manager.doesPlayerOwnItem(P1, kLizzie1));
  EXPECT_FALSE(manager.doesPlayerOwnItem(P1, kLizzie2));
  EXPECT_TRUE(capture.warnings.empty());

  // Items the player does not have: a warning, and the exchange still happens.
  setGold(P1, 2000);
  EXPECT_TRUE(manager.upGradePlayerItem(P1, kTrusty, kLizzie2));
  EXPECT_TRUE(capture.saw("upgegraded"));
  manager.downgradePlayerItem(P1, kLizzie3, kLizzie1, 0.75f);
  EXPECT_TRUE(capture.saw("downgegraded"));
  EXPECT_EQ(state().primaryWeaponId, kLizzie2); // the slot held something else
}

TEST_F(ShopTest, RevertToThePreviousState) {
  EXPECT_FALSE(manager.hasPreviousGlobalState(P1));
  EXPECT_FALSE(manager.revertToPreviousGlobalState(P1));

  // A score change alone is no reason to revert.
  PlayerGlobalState s = state();
  s.score = 500;
  manager.setPlayerGlobalState(P1, s);
  EXPECT_FALSE(manager.hasPreviousGlobalState(P1));
  EXPECT_FALSE(manager.revertToPreviousGlobalState(P1));
  EXPECT_EQ(state().score, 500);

  // After a level the previous copy is the state at its end.
  manager.addToGold(P1, 3000.0f);
  manager.levelComplete();
  const PlayerGlobalState atLevelEnd = state();
  EXPECT_EQ(atLevelEnd.gold, 3000);
  ASSERT_TRUE(manager.buyInventoryItem(P1, kTrusty));
  ASSERT_TRUE(manager.buyInventoryItem(P1, kLizzie1));
  ASSERT_TRUE(manager.sellPlayerItem(P1, kRam1, 0.75f));
  EXPECT_TRUE(manager.hasPreviousGlobalState(P1));
  EXPECT_TRUE(manager.revertToPreviousGlobalState(P1));
  EXPECT_EQ(state(), atLevelEnd);
  EXPECT_FALSE(manager.hasPreviousGlobalState(P1));

  // The menu's reset starts a new game.
  VantelPlayerManager::sGlobalManager = &manager;
  VSmartPtr<VantelActionBase> reset = new VantelResetGlobalPlayerStateAction();
  reset->executeAction();
  VantelPlayerManager::sGlobalManager = nullptr;
  EXPECT_EQ(state(), PlayerGlobalState());
  EXPECT_EQ(manager.getPlayerPreviousGlobalState(P1), PlayerGlobalState());
}

TEST_F(ShopTest, DropInLoadout) {
  const int level = levels.getStartingLevelID();
  ASSERT_GT(level, 0);
  const VantelLevelDescription& d = levels.getLevelDescription(level);
  manager.setCurrentLevelID(level);
  const PlayerGlobalState player1 = state(P1);
  manager.giveBalancingBuggyToPlayer2();
  const PlayerGlobalState& p2 = state(P2);
  EXPECT_EQ(p2.buggyId, static_cast<std::uint32_t>(d.balancingBuggyId));
  EXPECT_EQ(p2.frontRamId, static_cast<std::uint32_t>(d.balancingRamId));
  EXPECT_EQ(p2.primaryWeaponId, static_cast<std::uint32_t>(d.balancingPrimaryId));
  EXPECT_EQ(p2.secondaryWeaponId, static_cast<std::uint32_t>(d.balancingSecondaryId));
  EXPECT_EQ(p2.sideRamId, 999u);
  EXPECT_EQ(p2.gold, static_cast<int>(0.3f * static_cast<float>(d.goldBudget)));
  EXPECT_EQ(p2.score, 0);
  EXPECT_EQ(p2.ownedItemIds, (std::vector<std::int32_t>{d.balancingBuggyId, d.balancingRamId,
                                                        d.balancingPrimaryId, d.balancingSecondaryId}));
  EXPECT_EQ(manager.getPlayerPreviousGlobalState(P2), p2);
  EXPECT_EQ(state(P1), player1);

  // A level whose gold budget is 1000 gives 300 gold.
  levels.levels[level].goldBudget = 1000;
  manager.giveBalancingBuggyToPlayer2();
  EXPECT_EQ(state(P2).gold, 300);

  // An unknown level keeps player 2's state.
  manager.setCurrentLevelID(100000);
  const PlayerGlobalState before = state(P2);
  manager.giveBalancingBuggyToPlayer2();
  EXPECT_EQ(state(P2), before);
  EXPECT_TRUE(capture.saw("giveBalancingBuggyToPlayer2"));
}
