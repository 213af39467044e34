// The shop hub: who shops in a two-player game, the shopkeeper's one-time
// messages and gossip, the back key, and the players' status of a network
// game at every screen size.
#include <string>
#include <tuple>
#include <utility>

#include "HubRun.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputService.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VBoundingBox.h"
#include "framework/VantelEvents.h"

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

// The numbers of the set states, for failure messages.
std::string statesText(const VantelGlobalStates& states) {
  std::string text;
  for (int s = 0; s < S::StateCount; ++s)
    if (states.isSet(S::Enum(s)))
      text += std::to_string(s) + " ";
  return text;
}

// Which plate buttons stand on the screen, pressable, in a state.
std::string pressableButtons(ShopKeeperLevelMenu& hub) {
  std::string shown;
  for (auto [button, name] :
       {std::pair{&hub.backButton, "back "}, std::pair{&hub.quitButton, "quit "},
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
    // Only the shopper's keys press back and quit.
    EXPECT_EQ(hub->backButton.player, c.shopper) << c.name;
    EXPECT_EQ(hub->quitButton.player, c.shopper) << c.name;
  }
}

// Two players on one machine: the back (story) and quit (free play) keys
// of the player who is not shopping do nothing; the shopper's leave the
// shop.
TEST_F(HubScreen, OnlyTheShopperLeavesTheShop) {
  struct Case {
    const char* name;
    GameMode::Enum mode;
    PlayerNumber::Enum shopper, other;
    S::Enum leadsTo;
  };
  const Case cases[] = {{"story_second_shops", GameMode::Storymode, P2, P1, S::ChillOutArea},
                        {"story_first_shops", GameMode::Storymode, P1, P2, S::ChillOutArea},
                        {"freeplay_second_shops", GameMode::Freeplay, P2, P1, S::QuitMessage}};
  // A press of one player's back key alone (not the combined block).
  auto pressBack = [&](PlayerNumber::Enum player) {
    setValue(VantelInputManager::GlobalManager().getInputState(player), ShopKeeperLevelMenu::kBackInput,
             1.0f);
    frames(1);
    frames(12);
  };
  for (const Case& c : cases) {
    pm().setGameMode(c.mode);
    sm().resetStates(
        {c.mode == GameMode::Storymode ? S::Storymode : S::Freeplay, S::Multiplayer, S::LocalMultiplayer});
    frames(2);
    chillOut();
    choose(hub->toShop, c.shopper);
    frames(int(60 * 1.5f) + 40); // the walk, then the buttons blend in
    ASSERT_EQ(hub->localState, 3) << c.name;
    ASSERT_EQ(hub->shop.currentPlayer, c.shopper) << c.name;
    pressBack(c.other);
    frames(5);
    EXPECT_TRUE(sm().isStateSet(S::Shop)) << c.name;
    EXPECT_FALSE(sm().isStateSet(c.leadsTo)) << c.name;
    pressBack(c.shopper);
    EXPECT_TRUE(sm().isStateSet(c.leadsTo)) << c.name;
  }

  // Free play: the switch button hands the shop, and with it quit, to the
  // other player.
  pm().setGameMode(GameMode::Freeplay);
  sm().resetStates({S::Freeplay, S::Multiplayer, S::LocalMultiplayer});
  frames(2);
  chillOut();
  choose(hub->toShop, P1);
  frames(int(60 * 1.5f) + 40);
  ASSERT_EQ(hub->shop.currentPlayer, P1);
  press(ShopKeeperLevelMenu::kSwitchPlayerInput);
  ASSERT_EQ(hub->shop.currentPlayer, P2);
  pressBack(P1);
  EXPECT_FALSE(sm().isStateSet(S::QuitMessage));
  pressBack(P2);
  EXPECT_TRUE(sm().isStateSet(S::QuitMessage));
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

// Which local state each set of global states gives the hub, and the
// renderer's hardware occlusion that follows it (off while the hub shows).
TEST_F(HubScreen, GlobalStatesGiveTheLocalStates) {
  struct Case {
    VantelGlobalStates states;
    int local;
  };
  const Case cases[] = {
      {{S::ShopKeeperLevel, S::ChillOutArea}, 0},
      {{}, 6},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Loading}, 6},
      {{S::ShopKeeperLevel, S::Shop}, 3},
      {{S::ShopKeeperLevel, S::Map}, 4},
      {{S::ShopKeeperLevel, S::VeverMessage}, 5},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Map, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning}, 1},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning}, 2},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer}, 7},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       8},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer}, 9},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       12},
      {{S::ShopKeeperLevel, S::Shop, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       14},
      {{S::ShopKeeperLevel, S::Map, S::Multiplayer, S::NetworkMultiplayer}, 15},
      {{S::InGame, S::Multiplayer, S::NetworkMultiplayer}, 6},
  };
  for (const Case& c : cases) {
    sm().resetStates(c.states);
    frames(1);
    EXPECT_EQ(hub->localState, c.local) << statesText(c.states);
    EXPECT_EQ(Vision::Renderer.GetUseHardwareOcclusion(), c.local == 6) << statesText(c.states);
  }
}

// What choosing each hub entry sets, and the entries' order: left and right
// undo each other.
TEST_F(HubScreen, EntriesLeadOnAndLeftAndRightUndoEachOther) {
  const std::pair<VSmartPtr<HubEntry> ShopKeeperLevelMenu::*, S::Enum> leads[] = {
      {&ShopKeeperLevelMenu::toShop, S::Shop},
      {&ShopKeeperLevelMenu::toMap, S::Map},
      {&ShopKeeperLevelMenu::bistro, S::VeverMessage},
      {&ShopKeeperLevelMenu::toMenu, S::QuitMessage},
  };
  for (auto [entry, state] : leads) {
    sm().resetStates({S::Storymode});
    frames(2);
    chillOut();
    choose((*hub).*entry, P1);
    EXPECT_TRUE(sm().isStateSet(state)) << state;
  }

  sm().resetStates({S::Storymode});
  frames(2);
  chillOut();
  auto selected = [&]() -> HubEntry* {
    const int i = hub->hubMenu.getSelectedIndex();
    return i < 0 ? nullptr : static_cast<HubEntry*>(hub->hubMenu.entries[std::size_t(i)].GetPtr());
  };
  ASSERT_EQ(selected(), hub->toShop.GetPtr()); // the garage first
  struct Step {
    InputActions::Enum key;
    HubEntry* then;
  };
  const Step walk[] = {{InputActions::Right, hub->toMap},  {InputActions::Right, hub->toMenu},
                       {InputActions::Right, hub->toMenu}, {InputActions::Left, hub->toMap},
                       {InputActions::Left, hub->toShop},  {InputActions::Left, hub->bistro},
                       {InputActions::Left, hub->bistro},  {InputActions::Right, hub->toShop}};
  for (const Step& s : walk) {
    press(s.key);
    EXPECT_EQ(selected(), s.then);
  }
}

// Taps of the arrow keys through the whole input path (the keyboard, the
// input frame, the input manager's blocks, the hub's menu) at the lengths a
// player taps: each tap moves one entry, and left and right undo each other,
// at any frame rate.
TEST_F(HubScreen, ArrowKeyTapsStepOneEntryAndUndoEachOther) {
  constexpr unsigned kLeft = 104, kRight = 105;
  VInputBackendVirtual& keys = VInputService::virtualInput();
  auto selected = [&]() -> HubEntry* {
    const int i = hub->hubMenu.getSelectedIndex();
    return i < 0 ? nullptr : static_cast<HubEntry*>(hub->hubMenu.entries[std::size_t(i)].GetPtr());
  };
  struct Step {
    unsigned key;
    HubEntry* then;
  };
  const Step walk[] = {{kRight, hub->toMap}, {kRight, hub->toMenu}, {kLeft, hub->toMap},
                       {kLeft, hub->toShop}, {kLeft, hub->bistro},  {kRight, hub->toShop}};
  for (double fps : {30.0, 60.0, 120.0, 240.0}) {
    for (double tap : {0.04, 0.1, 0.14}) {
      sm().resetStates({S::Storymode});
      frames(2);
      chillOut();
      ASSERT_EQ(selected(), hub->toShop.GetPtr());
      VantelInputManager::GlobalManager().inputBlocked = false;
      auto runFor = [&](double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / fps) {
          VInputService::instance().beginFrame();
          sClock->advance(1.0 / fps);
          Vision::GetApplication()->Run();
        }
      };
      for (const Step& s : walk) {
        keys.setKey(s.key, true);
        runFor(tap);
        keys.setKey(s.key, false);
        runFor(0.3);
        EXPECT_EQ(selected(), s.then) << tap << " s taps at " << fps << " frames a second";
      }
      VantelInputManager::GlobalManager().inputBlocked = true;
    }
  }
}

// The mouse picks the hub's objects through their frames: pointing at one
// highlights it, clicking it chooses it.
TEST_F(HubScreen, TheMousePicksAnEntryByItsFrame) {
  chillOut();
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->GetCamera(), nullptr);
  VisBaseEntity_cl* camPos = Vision::Game.SearchEntity("CamPos_bistro");
  ASSERT_NE(camPos, nullptr);
  context->GetCamera()->SetPosition(camPos->GetPosition());
  context->GetCamera()->SetRotationMatrix(camPos->GetRotationMatrix());
  VBoundingBox box;
  ASSERT_TRUE(hub->toMap->frame->GetWorldBoundingBox(box));
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(context->Project2D(box.getCenter(), x, y));
  ASSERT_TRUE(hub->toShop->highlighted);

  VantelInputManager::GlobalManager().inputBlocked = false;
  VInputBackendVirtual& input = VInputService::virtualInput();
  input.moveMouseTo(x, y);
  frames(2);
  EXPECT_TRUE(hub->toMap->highlighted);
  EXPECT_FALSE(hub->toShop->highlighted);
  EXPECT_FALSE(sm().isStateSet(S::Map));
  input.setMouseButton(31, true);
  frames(1);
  input.setMouseButton(31, false);
  frames(1);
  EXPECT_TRUE(sm().isStateSet(S::Map));
  input.moveMouseTo(0.0f, 0.0f);
  frames(1);
  VantelInputManager::GlobalManager().inputBlocked = true;
}

// The players' bars, names and ready marks of a network game follow a
// change of the screen's size while they show (Alt+Enter): they stand where
// the 1920 x 1080 layout puts them, scaled as the screen is, the names drawn
// at the screen's scale.
TEST_F(HubScreen, TheNetworkStatusFollowsTheScreensSize) {
  struct FakeNetwork : HubNetwork {
    int netType() const override { return 2; }
    VString getServerName() const override { return "Hostess"; }
    VString getClientName() const override { return "Joiner"; }
  } net;
  HubNetwork::install(&net);
  sm().resetStates({S::Storymode, S::Multiplayer, S::NetworkMultiplayer});
  frames(2);
  chillOut();
  ASSERT_EQ(hub->localState, 7);
  for (auto [width, height] : {std::pair{1024, 576}, std::pair{1920, 1080}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width));
    ASSERT_TRUE(Vision::Video.ChangeScreenResolution(width, height, 0));
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    frames(1);
    const float f = float(width) / 1920.0f;
    for (auto [bar, mark, name, step] :
         {std::tuple{&hub->player1Status, &hub->player1Ready, &hub->player1Name, 0.0f},
          std::tuple{&hub->player2Status, &hub->player2Ready, &hub->player2Name, 500.0f}}) {
      EXPECT_NEAR(bar->getDrawX(), (720.0f + step) * f, 0.01f);
      EXPECT_NEAR(bar->getDrawY(), 20.0f * f, 0.01f);
      EXPECT_NEAR(bar->getSizeX(), 460.0f * f, 0.01f);
      EXPECT_NEAR(mark->getDrawX(), (1100.0f + step) * f, 0.01f);
      EXPECT_NEAR(mark->getSizeX(), 64.0f * f, 0.01f);
      EXPECT_NEAR(name->getDrawX(), (820.0f + step) * f, 0.01f);
      EXPECT_NEAR(name->getDrawScale(), f, 0.001f);
    }
  }
  HubNetwork::install(nullptr);
}
