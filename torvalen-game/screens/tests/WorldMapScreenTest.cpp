// The world map inside the shop hub, driven through its input: which levels
// can be highlighted and started in story mode and free play, what starting
// does, and the map rebuilt from the current scores.
#include "HubRun.h"

namespace {
using S = VantelStates;

class WorldMapScreen : public HubRun {
protected:
  void openMap() {
    sm().setStates({S::ShopKeeperLevel, S::ChillOutArea});
    frames(2);
    sm().setStates({S::Map});
    frames(12); // the menu takes directions after its repeat delay
  }
  // The chain runs 1..33 from left to right, one column each.
  int highlightedLevel() const { return map->menu.getSelectedIndex() + 1; }
  static WorldMapScore record(int id, int trophy, float time) {
    WorldMapScore s;
    s.levelId = id;
    s.trophy = trophy;
    s.bestTime = time;
    s.score = 100 * id;
    return s;
  }
};
} // namespace

TEST_F(WorldMapScreen, StoryStartsOnlyTheCurrentLevel) {
  pm().setCurrentLevelID(3);
  profiles.currentLevel = 3;
  profiles.currentScores = {record(1, 4, 61.0f), record(2, 2, 59.9f)};
  openMap();
  ASSERT_TRUE(map->built);
  ASSERT_EQ(map->entries.size(), 33u);
  EXPECT_EQ(highlightedLevel(), 3);
  EXPECT_TRUE(map->isStartShown());
  // The map opened on the level without scrolling.
  EXPECT_EQ(map->scroll.value, map->scroll.target);

  // An earlier level: its results, no start.
  press(InputActions::Left);
  EXPECT_EQ(highlightedLevel(), 2);
  EXPECT_FALSE(map->isStartShown());
  EXPECT_EQ(std::string(map->entries[1]->bestTime.text.getLine(0)), "0:59");
  EXPECT_EQ(std::string(map->entries[0]->bestTime.text.getLine(0)), "1:01");
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Map)); // nothing started

  // Later levels cannot be highlighted.
  press(InputActions::Right);
  press(InputActions::Right);
  EXPECT_EQ(highlightedLevel(), 3);
  EXPECT_FALSE(map->entries[3]->isEnabled());

  press(InputActions::AcceptPressed);
  EXPECT_FALSE(sm().isStateSet(S::ShopKeeperLevel));
  EXPECT_TRUE(sm().isStateSet(S::InGame));
  EXPECT_TRUE(sm().isStateSet(S::PressStart));
  EXPECT_TRUE(sm().isStateSet(S::Loading));
}

TEST_F(WorldMapScreen, FreeplayChoosesALevelAndOpensTheShopWithItsBudget) {
  pm().setGameMode(GameMode::Freeplay);
  pm().setCurrentLevelID(6);
  profiles.globalLevel = 12;
  for (int id = 1; id < 12; ++id)
    profiles.globalScores.push_back(record(id, 3, 100.0f));
  openMap();
  ASSERT_EQ(map->entries.size(), 33u);
  EXPECT_EQ(highlightedLevel(), 5); // one before the current level
  EXPECT_TRUE(map->isStartShown());
  for (int i = 0; i < 33; ++i)
    EXPECT_EQ(map->entries[std::size_t(i)]->isEnabled(), i < 11) << i;

  press(InputActions::Left);
  ASSERT_EQ(highlightedLevel(), 4);
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Shop));
  EXPECT_FALSE(sm().isStateSet(S::Map));
  EXPECT_EQ(pm().getCurrentLevelID(), 4);
  frames(120);
  // The shop hands out level 4's budget to both players.
  const int budget = VantelLevelInfoManager::GlobalManager().getLevelDescription(4).goldBudget;
  EXPECT_EQ(gold(PlayerNumber::Player1), budget);
  EXPECT_EQ(gold(PlayerNumber::Player2), budget);
}

TEST_F(WorldMapScreen, LeavingTheHubRebuildsFromTheCurrentScores) {
  pm().setCurrentLevelID(2);
  profiles.currentLevel = 2;
  openMap();
  ASSERT_EQ(map->entries.size(), 33u);
  EXPECT_EQ(map->entries[0]->overlayImage.texture, nullptr); // trophy 0: none

  sm().resetStates({});
  frames(2);
  EXPECT_FALSE(map->built);
  EXPECT_TRUE(map->entries.empty());

  profiles.currentScores = {record(1, 4, 30.0f)};
  openMap();
  ASSERT_EQ(map->entries.size(), 33u);
  EXPECT_NE(map->entries[0]->overlayImage.texture, nullptr);
  EXPECT_EQ(std::string(map->entries[0]->bestTime.text.getLine(0)), "0:30");
}

TEST_F(WorldMapScreen, NetworkClientNeverStartsAndServerWaitsForTheClient) {
  struct FakeNetwork : HubNetwork {
    int type = 2;
    int starts = 0;
    int netType() const override { return type; }
    void sendStartNextLevel() override { ++starts; }
  } net;
  HubNetwork::install(&net);
  pm().setCurrentLevelID(1);
  profiles.currentLevel = 1;
  openMap();
  EXPECT_FALSE(map->isStartShown()); // a client gets no start button
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Map));

  net.type = 1;
  sm().setStates({S::Multiplayer, S::NetworkMultiplayer});
  frames(2);
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Map)); // the client is not ready yet
  EXPECT_FALSE(map->isStartShown());
  sm().setStates({S::NetworkSessionReadyForNextLevel});
  frames(2);
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::InGame));
  EXPECT_EQ(net.starts, 1);
  HubNetwork::install(nullptr);
}

// Which local state each set of global states gives the map, and where its
// back and play buttons can be pressed.
TEST_F(WorldMapScreen, GlobalStatesGiveTheLocalStatesAndTheButtons) {
  struct FakeNetwork : HubNetwork {
    int netType() const override { return 1; }
  } server;
  pm().setCurrentLevelID(2);
  profiles.currentLevel = 2;
  profiles.globalScores = {record(1, 3, 100.0f)};
  struct Case {
    VantelGlobalStates states;
    int local;
    bool back, play;
  };
  const Case cases[] = {
      {{}, 2, false, false},
      {{S::ShopKeeperLevel, S::Storymode}, 1, false, false},
      {{S::ShopKeeperLevel, S::Map, S::Storymode}, 0, true, true},
      {{S::ShopKeeperLevel, S::Map, S::QuitMessage, S::Storymode}, 3, true, false},
      {{S::ShopKeeperLevel, S::QuitMessage, S::Storymode}, 3, false, false},
      {{S::ShopKeeperLevel, S::Map, S::Freeplay}, 0, false, true},
      // A network story game once the other player is ready: back returns
      // to the hub.
      {{S::ShopKeeperLevel, S::Multiplayer, S::Map, S::NetworkSessionReadyForNextLevel, S::NetworkMultiplayer,
        S::Storymode},
       4,
       true,
       true},
  };
  for (const Case& c : cases) {
    const bool network = c.states.isSet(S::NetworkMultiplayer);
    HubNetwork::install(network ? &server : nullptr);
    pm().setGameMode(c.states.isSet(S::Freeplay) ? GameMode::Freeplay : GameMode::Storymode);
    sm().resetStates(c.states);
    frames(30); // the buttons blend
    EXPECT_EQ(map->localState, c.local) << c.local;
    EXPECT_EQ(map->backButton.isPressable(), c.back) << c.local;
    EXPECT_EQ(map->startButton.isPressable(), c.play) << c.local;
    if (c.back && (c.local == 0 || c.local == 4)) {
      press(InputActions::BackPressed, PlayerNumber::Both);
      EXPECT_TRUE(sm().isStateSet(S::ChillOutArea)) << c.local;
    }
  }
  HubNetwork::install(nullptr);
}

// The quit question over the map and back: the player's highlight stays.
TEST_F(WorldMapScreen, LeavingTheQuitQuestionKeepsTheHighlight) {
  pm().setCurrentLevelID(3);
  profiles.currentLevel = 3;
  openMap();
  ASSERT_EQ(highlightedLevel(), 3);
  press(InputActions::Left);
  ASSERT_EQ(highlightedLevel(), 2);
  sm().setState(S::QuitMessage);
  frames(3);
  ASSERT_EQ(map->localState, 3);
  sm().unSetState(S::QuitMessage);
  frames(3);
  EXPECT_EQ(map->localState, 0);
  EXPECT_EQ(highlightedLevel(), 2);
}

// The backdrop behind the map stays over the screen when its size changes.
TEST_F(WorldMapScreen, BackdropStaysOnScreenAfterAResolutionChange) {
  openMap();
  ASSERT_NE(map->backdrop, nullptr);
  auto onScreen = [&] {
    const float w = float(Vision::Video.GetXRes());
    return map->backdrop->x <= 0.0f && map->backdrop->x + map->backdrop->getSizeX() >= w;
  };
  EXPECT_TRUE(onScreen()) << map->backdrop->x;
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
  frames(1);
  EXPECT_TRUE(onScreen()) << map->backdrop->x;
}
