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
  EXPECT_TRUE(map->startShown);
  // The map opened on the level without scrolling.
  EXPECT_EQ(map->scroll.value, map->scroll.target);

  // An earlier level: its results, no start.
  press(InputActions::Left);
  EXPECT_EQ(highlightedLevel(), 2);
  EXPECT_FALSE(map->startShown);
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
  EXPECT_TRUE(map->startShown);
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
  EXPECT_FALSE(map->startShown); // a client gets no start button
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Map));

  net.type = 1;
  sm().setStates({S::Multiplayer, S::NetworkMultiplayer});
  frames(2);
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::Map)); // the client is not ready yet
  EXPECT_FALSE(map->startShown);
  sm().setStates({S::NetworkSessionReadyForNextLevel});
  frames(2);
  press(InputActions::AcceptPressed);
  EXPECT_TRUE(sm().isStateSet(S::InGame));
  EXPECT_EQ(net.starts, 1);
  HubNetwork::install(nullptr);
}
