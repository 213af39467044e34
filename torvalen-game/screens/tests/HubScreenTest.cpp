// The shop hub: who shops in a two-player game, the shopkeeper's one-time
// messages and gossip, and the back key.
#include <string>

#include "HubRun.h"

namespace {
using S = VantelStates;
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class HubScreen : public HubRun {
protected:
  void chillOut() {
    sm().setStates({S::ShopKeeperLevel, S::ChillOutArea});
    frames(15);
  }
  // Chooses a hub entry as the menu's accept does, with the accept of a
  // player's block held in that frame.
  void choose(HubEntry* entry, PlayerNumber::Enum player) {
    hub->hubMenu.setSelectedEntry(entry);
    VantelInputManager& input = VantelInputManager::GlobalManager();
    setValue(input.getInputState(player), ShopKeeperLevelMenu::kAcceptInput, 1.0f);
    entry->select();
    sClock->advance(1.0 / 60.0);
    Vision::GetApplication()->Run(); // the hub sees the states with player 2's accept held
    clearPresses();
  }
};

// Which plate buttons stand on the screen, pressable, in a state.
std::string pressableButtons(ShopKeeperLevelMenu& hub) {
  std::string shown;
  for (auto [button, name] : {std::pair{&hub.backButton, "back "}, std::pair{&hub.quitButton, "quit "},
                              std::pair{&hub.startButton, "start "}, std::pair{&hub.switchPlayerButton, "switch "},
                              std::pair{&hub.shopkeeper.confirmButton, "confirm "}})
    if (button->isPressable())
      shown += name;
  return shown;
}
} // namespace

TEST_F(HubScreen, TheShopperIsWhoeverChoseTheGarage) {
  struct Case {
    const char* name;
    VantelGlobalStates players;
    PlayerNumber::Enum presser, shopper;
  };
  const Case cases[] = {{"one_player", {S::SinglePlayer}, P2, P1},
                        {"two_players_first", {S::Multiplayer, S::LocalMultiplayer}, P1, P1},
                        {"two_players_second", {S::Multiplayer, S::LocalMultiplayer}, P2, P2}};
  for (const Case& c : cases) {
    sm().resetStates({S::Storymode});
    frames(2);
    sm().setStates(c.players);
    chillOut();
    ASSERT_EQ(hub->localState, 0) << c.name;
    choose(hub->toShop, c.presser);
    EXPECT_EQ(hub->localState, 1) << c.name;
    EXPECT_EQ(hub->currentPlayer, c.shopper) << c.name;
    EXPECT_EQ(hub->shop.currentPlayer, c.shopper) << c.name;
    EXPECT_EQ(hub->shop.shelf->player, c.shopper) << c.name;
  }
}

TEST_F(HubScreen, GreetingAndShopHelpShowOncePerProfile) {
  profiles.greeting = true;
  profiles.shopHelp = true;
  chillOut();
  EXPECT_TRUE(sm().isStateSet(S::VeverMessage));
  EXPECT_FALSE(profiles.greeting);
  EXPECT_EQ(hub->shopkeeper.localState, 0);
  EXPECT_EQ(hub->shopkeeper.speech.stringID, VantelLocalizedStrings::Enum(442));
  EXPECT_EQ(pressableButtons(*hub), "confirm ");
  press(ShopKeeperLevelMenu::kAcceptInput); // the confirm button
  frames(3);
  EXPECT_TRUE(sm().isStateSet(S::ChillOutArea));
  EXPECT_EQ(hub->localState, 0);

  // The walk into the shop ends in the shop help; its confirm leads into
  // the shop.
  choose(hub->toShop, P1);
  frames(int(60 * 1.5f) + 5);
  EXPECT_TRUE(sm().isStateSet(S::VeverMessage));
  EXPECT_FALSE(profiles.shopHelp);
  EXPECT_EQ(hub->shopkeeper.speech.stringID, VantelLocalizedStrings::Enum(447));
  hub->shopkeeper.confirm();
  frames(3);
  EXPECT_TRUE(sm().isStateSet(S::Shop));

  // Second visit: no message.
  leaveShop();
  EXPECT_FALSE(sm().isStateSet(S::VeverMessage));
  EXPECT_EQ(hub->localState, 0);
}

TEST_F(HubScreen, BistroGossipPicksOneOfTwentyTexts) {
  chillOut();
  for (int i = 0; i < 5; ++i) {
    choose(hub->bistro, P1);
    frames(2);
    ASSERT_TRUE(sm().isStateSet(S::VeverMessage));
    const int id = hub->shopkeeper.speech.stringID;
    EXPECT_GE(id, VeverTheShopkeeper::kGossipFirst);
    EXPECT_LT(id, VeverTheShopkeeper::kGossipFirst + VeverTheShopkeeper::kGossipCount);
    hub->shopkeeper.confirm();
    frames(15);
  }
}

TEST_F(HubScreen, BackInTheChillOutAreaAsksToQuitAndInTheMapWithdrawsReady) {
  struct FakeNetwork : HubNetwork {
    int type = 0;
    std::vector<bool> ready;
    int netType() const override { return type; }
    void sendReadyToStartLevelMessage(bool r) override { ready.push_back(r); }
  } net;
  HubNetwork::install(&net);
  chillOut();
  press(ShopKeeperLevelMenu::kBackInput);
  EXPECT_TRUE(sm().isStateSet(S::QuitMessage));
  frames(2);
  EXPECT_EQ(hub->localState, 18);

  sm().resetStates({S::Storymode, S::Multiplayer, S::NetworkMultiplayer});
  net.type = 1;
  chillOut();
  choose(hub->toMap, P1);
  EXPECT_EQ(net.ready, std::vector<bool>{true});
  frames(3);
  press(ShopKeeperLevelMenu::kBackInput, PlayerNumber::Both);
  // The map's back button and the hub both withdraw it.
  ASSERT_GE(net.ready.size(), 2u);
  EXPECT_FALSE(net.ready.back());
  EXPECT_TRUE(sm().isStateSet(S::ChillOutArea));
  HubNetwork::install(nullptr);
}

TEST_F(HubScreen, FrameEntitiesAndTheShopkeeperComeFromTheScene) {
  for (HubEntry* e : {hub->toShop.GetPtr(), hub->toMap.GetPtr(), hub->toMenu.GetPtr(), hub->bistro.GetPtr()})
    EXPECT_NE(e->frame, nullptr);
  EXPECT_NE(hub->shopkeeper.entity, nullptr);
  chillOut();
  // Only the highlighted entry's frame shows.
  int visible = 0;
  for (HubEntry* e : {hub->toShop.GetPtr(), hub->toMap.GetPtr(), hub->toMenu.GetPtr(), hub->bistro.GetPtr()})
    visible += e->frame->GetVisibleBitmask() != 0;
  EXPECT_EQ(visible, 1);
  // Leaving the hub lets the scene's entities go.
  sm().resetStates({});
  frames(2);
  EXPECT_EQ(hub->toShop->frame, nullptr);
  EXPECT_EQ(hub->shopkeeper.entity, nullptr);
}

TEST_F(HubScreen, PlateButtonsLeaveTheShopStartFreeplayAndSwitchThePlayer) {
  EXPECT_EQ(pressableButtons(*hub), "");
  // Story: back walks out of the shop into the chill-out area.
  enterShop();
  ASSERT_EQ(hub->localState, 3);
  frames(30); // the buttons blend in
  EXPECT_EQ(pressableButtons(*hub), "back ");
  press(ShopKeeperLevelMenu::kBackInput);
  EXPECT_TRUE(sm().isStateSet(S::ChillOutArea));
  EXPECT_FALSE(sm().isStateSet(S::WeaponSelection));
  frames(int(60 * 1.5f) + 5);
  EXPECT_EQ(hub->localState, 0);

  // Free play with two players on one machine: switch, then start.
  sm().resetStates({});
  frames(2);
  pm().setGameMode(GameMode::Freeplay);
  sm().setStates({S::Multiplayer, S::LocalMultiplayer});
  enterShop();
  ASSERT_EQ(hub->localState, 3);
  frames(30);
  EXPECT_EQ(pressableButtons(*hub), "quit start switch ");
  EXPECT_EQ(hub->shop.currentPlayer, P1);
  press(ShopKeeperLevelMenu::kSwitchPlayerInput);
  EXPECT_EQ(hub->shop.currentPlayer, P2);
  EXPECT_EQ(hub->shop.shelf->player, P2);
  press(ShopKeeperLevelMenu::kStartInput, P2); // the shopper presses it
  EXPECT_FALSE(sm().isStateSet(S::Shop));
  EXPECT_TRUE(hub->shop.freeplayStartPending);
  frames(130); // two seconds later the level starts
  EXPECT_FALSE(sm().isStateSet(S::ShopKeeperLevel));
  EXPECT_TRUE(sm().isStateSet(S::InGame));
  EXPECT_TRUE(sm().isStateSet(S::Loading));
}
