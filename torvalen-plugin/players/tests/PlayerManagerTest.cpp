// The player manager's bookkeeping: the add operations, the level-state
// resets, level completion, the auto-reset keys, track positions, player
// slots and nearest-player queries.
#include <gtest/gtest.h>

#include <vector>

#include "PlayersTestSupport.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;
constexpr auto BOTH = PlayerNumber::Both;

class PlayerManagerTest : public ::testing::Test {
protected:
  // Points the global state machine and level-info manager at this fixture's members, so code that
  // reaches them through `sGlobalManager` sees the objects each test configures.
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
  }
  // Several tests switch to client or server, so the net type goes back to none here.
  // `DeInitWorld` drops entities made by `entityAt`. The globals are nulled because the members
  // they point to die with the fixture.
  void TearDown() override {
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    Vision::DeInitWorld();
    VantelStateMachine::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
  }
  VantelBaseEntity* entityAt(float x, float y, float z) {
    // The cast relies on the class name passed to `CreateEntity` producing a `VantelBaseEntity`.
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(x, y, z)));
  }
  // Returns a reference, so a value read before a later manager call must be copied, as
  // `TickAdvancesTimeAndKillsFallenEnemies` does with `before`.
  const PlayerLevelState& level(PlayerNumber::Enum p) const { return manager.getPlayerLevelState(p); }

  // `capture` is declared before the managers, so it is constructed before them and destroyed
  // after them.
  MessageCapture capture;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelPlayerManager manager;
};
} // namespace

// Each case starts from `resetLevelstates`. With a default global state, the untouched player must
// read exactly zero. `DUD` and `NoPlayer` must leave both players at zero, and `BOTH` must add the
// full amount to each player rather than splitting it.
TEST_F(PlayerManagerTest, AddOperationsTouchTheNamedPlayers) {
  struct Case {
    PlayerNumber::Enum player;
    bool touches1, touches2;
  };
  const Case cases[] = {{P1, true, false},
                        {P2, false, true},
                        {BOTH, true, true},
                        {PlayerNumber::DUD, false, false},
                        {PlayerNumber::NoPlayer, false, false}};
  for (const Case& c : cases) {
    // Without this reset, amounts from the previous case would accumulate and break the
    // untouched-player zeros.
    manager.resetLevelstates();
    manager.addToScore(c.player, 10.5f);
    manager.addToGold(c.player, 20.0f);
    manager.addToCoins(c.player, 3);
    manager.addToTotalKills(c.player, 4);
    for (auto p : {P1, P2}) {
      const bool touched = p == P1 ? c.touches1 : c.touches2;
      EXPECT_EQ(level(p).score, touched ? 10.5f : 0.0f) << c.player;
      EXPECT_EQ(level(p).gold, touched ? 20.0f : 0.0f) << c.player;
      // `collectedGold` grows with `gold`, so it counts what was picked up in the level.
      EXPECT_EQ(level(p).collectedGold, touched ? 20.0f : 0.0f) << c.player;
      EXPECT_EQ(level(p).coins, touched ? 3 : 0) << c.player;
      EXPECT_EQ(level(p).kills, touched ? 4 : 0) << c.player;
    }
  }
}

TEST_F(PlayerManagerTest, GoldStopsAtTheCapWhileTheTotalGrows) {
  // 99990 plus 50 gives 100040. `gold` clamps to 99999, while `collectedGold` keeps the full
  // 100040.
  manager.addToGold(P1, 99990.0f);
  manager.addToGold(P1, 50.0f);
  EXPECT_EQ(level(P1).gold, 99999.0f);
  EXPECT_EQ(level(P1).collectedGold, 100040.0f);
  // Negative amounts subtract from the already clamped value: 99999 minus 1000 gives 98999, not
  // 99040.
  manager.addToGold(P1, -1000.0f);
  EXPECT_EQ(level(P1).gold, 98999.0f);
}

TEST_F(PlayerManagerTest, LevelStatesStartFromTheGlobalState) {
  PlayerGlobalState g;
  g.gold = 1234;
  g.score = 5678;
  manager.setPlayerGlobalState(P2, g);
  PlayerLevelState dirty;
  dirty.kills = 9;
  dirty.isDead = true;
  dirty.torvalenFraction = 0.2f;
  dirty.position = hkvVec3(1, 2, 3);
  manager.setPlayerLevelState(P2, dirty);
  // The reset copies the global gold and score into the level state and puts every other field
  // back to its start value. That includes clearing any pending reset player.
  manager.resetLevelstates();
  const PlayerLevelState& s = level(P2);
  EXPECT_EQ(s.gold, 1234.0f);
  EXPECT_EQ(s.score, 5678.0f);
  EXPECT_EQ(s.kills, 0);
  EXPECT_FALSE(s.isDead);
  EXPECT_FALSE(s.isOnTrack);
  EXPECT_EQ(s.torvalenFraction, 1.0f);
  EXPECT_EQ(s.healthFraction, 1.0f);
  EXPECT_EQ(s.lateralPosition, 0.5f);
  EXPECT_EQ(s.direction, hkvVec3(0, 1, 0));
  EXPECT_EQ(s.position, hkvVec3(0, 0, 0));
  EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::NoPlayer);
}

TEST_F(PlayerManagerTest, LevelCompleteKeepsGoldScoreAndTheTorvalenFlag) {
  // Level 2 is a boss level paying 500 gold; level 1 is not.
  levels.levels.resize(3);
  // Resizing to 3 makes index 2 valid, so level 99 lies past the end of the list.
  levels.levels[2].isLevelType2 = true;
  levels.levels[2].levelGold = 500;
  struct Case {
    int levelId;
    float torvalen1;
    int gold1, gold2;
    bool flag1;
  };
  // Level 1: gold 100.7 stores as 100, and torvalen 0.5 leaves the flag false. Level 2: the boss
  // pays 500 to both players, giving 100+500=600 and 0+500=500, and torvalen 0 sets the flag.
  // Level 99: no gold is paid, but the flag still follows torvalen.
  const Case cases[] = {
      {1, 0.5f, 100, 0, false},
      {2, 0.0f, 600, 500, true},
      {99, 0.0f, 100, 0, true}, // unknown level: no gold, no crash
  };
  for (const Case& c : cases) {
    // Each case starts from the starting global state, so gold from the boss case does not carry
    // into the next case.
    manager.resetGlobalState();
    manager.addToGold(P1, 100.7f);
    manager.addToScore(P1, 55.9f);
    manager.setPlayerTorvalen(P1, c.torvalen1);
    // Cleared per case, so the stats messages checked below must come from this completion.
    capture.clear();
    VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
    data.levelId = c.levelId;
    Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
    const PlayerGlobalState& g1 = manager.getPlayerGlobalState(P1);
    EXPECT_EQ(g1.gold, c.gold1) << c.levelId;
    // 55.9 becomes 55, so score is truncated, not rounded.
    EXPECT_EQ(g1.score, 55) << c.levelId;
    EXPECT_EQ(g1.endedLastLevelWithoutTorvalen, c.flag1) << c.levelId;
    EXPECT_EQ(manager.getPlayerGlobalState(P2).gold, c.gold2) << c.levelId;
    // After completion the previous global state equals the new one.
    EXPECT_EQ(manager.getPlayerPreviousGlobalState(P1), g1);
    // The level states start again from the new global state.
    EXPECT_EQ(level(P1).gold, static_cast<float>(c.gold1));
    // `collectedGold` drops to 0 because the level states restart.
    EXPECT_EQ(level(P1).collectedGold, 0.0f);
    EXPECT_TRUE(capture.sawMessage("Player1 Stats: TotalTorvalen"));
    EXPECT_TRUE(capture.sawMessage("Player2 Stats: TotalTorvalen"));
  }
}

TEST_F(PlayerManagerTest, AutoResetKeysHoldFromTheirPosition) {
  // Keys added out of order are walked sorted; equal positions keep their order.
  manager.addAutoResetKey(0.5f, -40.0f, 10.0f, 50.0f);
  // Sorted, the keys run 0.2 (-30, 5, 20), then 0.5 (-40, 10, 50), then 0.5 (-45, 11, 55). At 0.9
  // all three have been passed, and the later of the equal 0.5 keys supplies -45, 11, 55.
  manager.addAutoResetKey(0.2f, -30.0f, 5.0f, 20.0f);
  manager.addAutoResetKey(0.5f, -45.0f, 11.0f, 55.0f);
  struct Case {
    float progress, deathHeight, respawnHeight, penalty;
  };
  // Before any key passes, the values are the level start values -25, 3 and 100.
  const Case cases[] = {
      {0.0f, -25.0f, 3.0f, 100.0f}, // no key passed: the level's start values
      {0.2f, -25.0f, 3.0f, 100.0f}, // on a key is not past it
      {0.3f, -30.0f, 5.0f, 20.0f},  {0.9f, -45.0f, 11.0f, 55.0f},
      {0.1f, -45.0f, 11.0f, 55.0f}, // going back keeps the last values
  };
  // The joiner walks them as the host does: it stops its own buggy and its
  // copies below the same death height.
  for (const VNetType_e type : {VNT_None, VNT_Client}) {
    SCOPED_TRACE(type == VNT_Client ? "joiner" : "host");
    VRakNetManager::GlobalManager().SetNetType(type);
    for (const Case& c : cases) {
      // Only `tick` applies the keys, so each case sets progress first and then ticks once.
      manager.setProgress(c.progress, c.progress);
      manager.tick(1.0f / 60.0f);
      EXPECT_EQ(manager.getDeathHeight(), c.deathHeight) << c.progress;
      EXPECT_EQ(manager.getRespawnHeight(), c.respawnHeight) << c.progress;
      EXPECT_EQ(manager.getFallPenalty(), c.penalty) << c.progress;
    }
    // A new level starts from the defaults.
    IVisCallbackDataObject_cl loaded(&Vantel::VantelLevelLoadingFinished);
    // Loading-finished puts the death height back to -25 and the start progress to -999 but keeps
    // the keys. Only the before-unload callback empties them.
    Vantel::VantelLevelLoadingFinished.TriggerCallbacks(&loaded);
    EXPECT_EQ(manager.getDeathHeight(), -25.0f);
    EXPECT_EQ(manager.getStartProgress(), -999.0f);
  }
  // Restored here so the unload check runs as host.
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  // Unloading drops the keys.
  IVisCallbackDataObject_cl unload(&Vantel::VantelBeforeLevelUnload);
  Vantel::VantelBeforeLevelUnload.TriggerCallbacks(&unload);
  EXPECT_TRUE(manager.getAutoResetKeys().empty());
}

namespace {
struct DeathCounter : VantelOnDieInterface {
  // Records the call count and the last arguments, so the test can see who fired `onDie` and with
  // what.
  void onDie(int dieType, int source) override {
    ++deaths;
    lastType = dieType;
    lastSource = source;
  }
  int deaths = 0, lastType = -1, lastSource = -1;
};
} // namespace

TEST_F(PlayerManagerTest, TickAdvancesTimeAndKillsFallenEnemies) {
  // The low entity at z -30 is below the default death height of -25. The high one at -20 is above
  // it.
  VantelBaseEntity* low = entityAt(0, 0, -30);
  VantelBaseEntity* high = entityAt(0, 0, -20);
  DeathCounter lowDeaths, highDeaths;
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(low->getCompoundInterface())
      ->listeners.AppendOnce(&lowDeaths);
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
      high->getCompoundInterface())
      ->listeners.AppendOnce(&highDeaths);
  levels.addEnemy(low);
  levels.addEnemy(high);
  struct Case {
    VNetType_e net;
    int deathsAfter; // a client leaves deaths to the host
  };
  // `deathsAfter` is cumulative over the loop. The client tick adds nothing, and the server and
  // no-network ticks each add one, because the low entity stays below the height and is hit again.
  for (const Case& c : {Case{VNT_Client, 0}, Case{VNT_Server, 1}, Case{VNT_None, 2}}) {
    VRakNetManager::GlobalManager().SetNetType(c.net);
    // Both players start at zero and advance together, so the P2 time serves as the base for both.
    const float before = level(P2).levelTime;
    manager.tick(0.5f);
    EXPECT_FLOAT_EQ(level(P1).levelTime, before + 0.5f) << c.net;
    EXPECT_FLOAT_EQ(level(P2).levelTime, before + 0.5f) << c.net;
    EXPECT_EQ(lowDeaths.deaths, c.deathsAfter) << c.net;
  }
  EXPECT_EQ(lowDeaths.lastType, 5);
  EXPECT_EQ(lowDeaths.lastSource, 2);
  EXPECT_EQ(highDeaths.deaths, 0);
}

TEST_F(PlayerManagerTest, TrackPositionsAndTheStartProgress) {
  struct Case {
    float progress, lateral;
    bool onTrack;
    float recordedProgress, startProgress;
  };
  // The first call fixes the start progress at -1 even though progress -1 counts as off track. The
  // second, on track, records 0.25 but leaves the start progress alone. The third, with progress
  // 0, counts as off track and keeps 0.25.
  const Case cases[] = {
      {-1.0f, -1.0f, false, 0.0f, -1.0f}, // the first position sets the start progress even off the track
      {0.25f, 0.3f, true, 0.25f, -1.0f},
      {0.0f, 0.7f, false, 0.25f, -1.0f},
  };
  for (const Case& c : cases) {
    manager.setPlayerTrackPosition(P1, hkvVec3(1, 2, 3), hkvVec3(1, 0, 0), c.progress, c.lateral);
    // Position and direction are stored on every call, on or off the track.
    EXPECT_EQ(level(P1).position, hkvVec3(1, 2, 3));
    EXPECT_EQ(level(P1).direction, hkvVec3(1, 0, 0));
    EXPECT_EQ(level(P1).isOnTrack, c.onTrack) << c.progress;
    EXPECT_EQ(level(P1).trackProgress, c.recordedProgress) << c.progress;
    EXPECT_EQ(manager.getStartProgress(), c.startProgress) << c.progress;
  }
  // The final lateral value is 0.3, not 0.7, so the lateral position is kept only while on track.
  EXPECT_EQ(level(P1).lateralPosition, 0.3f);
}

TEST_F(PlayerManagerTest, PlayerSlotsAndNearestPlayer) {
  VantelBaseEntity* a = entityAt(0, 0, 0);
  VantelBaseEntity* b = entityAt(10, 0, 0);
  // With no players registered, the range query gives `NoPlayer` and the position query gives the
  // origin.
  EXPECT_EQ(manager.getNearestPlayerInRange(hkvVec3(0, 0, 0), 100.0f), PlayerNumber::NoPlayer);
  EXPECT_EQ(manager.getNearestPlayerPosition(hkvVec3(5, 5, 5)), hkvVec3(0, 0, 0));
  EXPECT_TRUE(manager.initPlayer(P1, a));
  EXPECT_TRUE(manager.initPlayer(P2, b));
  EXPECT_TRUE(capture.warnings.empty());

  struct Case {
    hkvVec3 at;
    float range;
    PlayerNumber::Enum nearest;
    hkvVec3 nearestPosition;
  };
  // Range is inclusive: at (5,0,0) both players are exactly 5 away, and the tie goes to P1. At
  // (6,0,0) P1 is 6 away and P2 is 4. At (-20,0,0) both are out of range, yet the position query,
  // which ignores range, returns P1's origin at distance 20 versus 30.
  const Case cases[] = {
      {{0, 0, 0}, 0.0f, P1, {0, 0, 0}},    // range 0, exactly there
      {{5, 0, 0}, 5.0f, P1, {0, 0, 0}},    // equal distances give player 1
      {{6, 0, 0}, 5.0f, P2, {10, 0, 0}},   // player 1 out of range
      {{6, 0, 0}, 100.0f, P2, {10, 0, 0}}, // player 2 nearer
      {{-20, 0, 0}, 5.0f, PlayerNumber::NoPlayer, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager.getNearestPlayerInRange(c.at, c.range), c.nearest) << c.at.x << " " << c.range;
    EXPECT_EQ(manager.getNearestPlayerPosition(c.at), c.nearestPosition) << c.at.x;
  }

  // A second registration overwrites after a warning.
  EXPECT_TRUE(manager.initPlayer(P1, b));
  EXPECT_TRUE(capture.saw("Versuche Player1 zu initialisieren"));
  // Only the stored entity (or null, the host's word to a client) clears a
  // slot, also on a client, which can hear of a replaced buggy's removal
  // after its successor arrived.
  for (VNetType_e type : {VNT_None, VNT_Client}) {
    VRakNetManager::GlobalManager().SetNetType(type);
    EXPECT_TRUE(manager.initPlayer(P2, b));
    // Passing `a`, which is not the stored entity, must leave `b` in place.
    manager.deInitPlayer(P2, a);
    EXPECT_EQ(manager.getPlayerEntity(P2), b) << type;
    manager.deInitPlayer(P2, nullptr);
    EXPECT_EQ(manager.getPlayerEntity(P2), nullptr) << type;
  }
  // Bad player numbers are refused.
  EXPECT_FALSE(manager.initPlayer(static_cast<PlayerNumber::Enum>(7), a));
  EXPECT_TRUE(capture.saw("ungueltige Spielernummer 7"));
}

TEST_F(PlayerManagerTest, GameModeSetsItsState) {
  // Setting a mode sets its state and clears the other mode's state. Mode 0 clears `Freeplay` and
  // is stored as given.
  manager.setGameMode(GameMode::Storymode);
  EXPECT_TRUE(states.isStateSet(VantelStates::Storymode));
  manager.setGameMode(GameMode::Freeplay);
  EXPECT_TRUE(states.isStateSet(VantelStates::Freeplay));
  EXPECT_FALSE(states.isStateSet(VantelStates::Storymode));
  manager.setGameMode(static_cast<GameMode::Enum>(0));
  EXPECT_FALSE(states.isStateSet(VantelStates::Freeplay));
  EXPECT_EQ(manager.getGameMode(), 0);
  // `Normal` is the difficulty a freshly constructed manager reports.
  EXPECT_EQ(manager.getDifficulty(), Difficulty::Normal);
}

TEST_F(PlayerManagerTest, ResetGlobalStateGivesTheStartingLoadout) {
  PlayerGlobalState g;
  g.gold = 50;
  g.buggyId = 3;
  g.ownedItemIds = {3};
  manager.setPlayerGlobalState(P1, g);
  // Every player gets buggy 1, primary 9 and front ram 105. Both 999 slots stay empty, and the
  // owned list is 1, 105, 9 in that order. The previous state matches the current one, and the
  // second-player flag is cleared.
  manager.resetGlobalState();
  for (auto p : {P1, P2}) {
    const PlayerGlobalState& s = manager.getPlayerGlobalState(p);
    EXPECT_EQ(s.gold, 0);
    EXPECT_EQ(s.buggyId, 1u);
    EXPECT_EQ(s.primaryWeaponId, 9u);
    EXPECT_EQ(s.secondaryWeaponId, 999u);
    EXPECT_EQ(s.frontRamId, 105u);
    EXPECT_EQ(s.sideRamId, 999u);
    EXPECT_EQ(s.ownedItemIds, (std::vector<std::int32_t>{1, 105, 9}));
    EXPECT_EQ(manager.getPlayerPreviousGlobalState(p), s);
  }
  EXPECT_FALSE(manager.hasSecondPlayerJoined());
}

TEST_F(PlayerManagerTest, PrintScoresRatesPlayerOne) {
  const float times[4] = {60, 90, 120, 150};
  const float scores[4] = {100, 200, 300, 400};
  const float shares[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Four star limits per category. Time and score compare against absolute limits. Enemies and
  // coins compare the player's share of the level's count against the share limits.
  for (int i = 0; i < 4; ++i) {
    levels.timeStarLimits[i] = times[i];
    levels.scoreStarLimits[i] = scores[i];
    levels.enemyStarShares[i] = shares[i];
    levels.coinStarShares[i] = shares[i];
  }
  levels.enemyCount = 8;
  levels.coinCount = 20;
  PlayerGlobalState g;
  g.score = 1000;
  manager.setPlayerGlobalState(P1, g);
  manager.resetLevelstates();
  // Score stars use the 250 gained in this level, not the 1000 carried in the global state. 250
  // lies between limits 200 and 300, giving 2 of 4.
  manager.addToScore(P1, 250.0f); // 250 gained in the level
  manager.addToTotalKills(P1, 4);
  manager.addToCoins(P1, 20);
  // `tick` adds 100 seconds to the level time. 100 lies between limits 90 and 120, giving 2 stars.
  manager.tick(100.0f);
  manager.printScores();
  EXPECT_TRUE(capture.sawMessage("Player1 Time: 100.00 (2/4 Sternen)"));
  EXPECT_TRUE(capture.sawMessage("Player1 Score: 250 (2/4 Sternen)"));
  // 4 of 8 enemies is a 0.5 share. Meeting limit 0.5 counts, so the player gets 2 stars. 20 of 20
  // coins is a 1.0 share, which meets all four limits.
  EXPECT_TRUE(capture.sawMessage("Player1 Enemies: 4 (2/4 Sternen)"));
  EXPECT_TRUE(capture.sawMessage("Player1 Coins: 20 (4/4 Sternen)"));
}
