// Score and rewards on an enemy's death, the torvalen drain, and the player
// spawner.
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelWorld.h"
#include "engine/scene/VPrefabManager.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelAddScoreOnDie.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelRewardPickups.h"
#include "players/VantelTorvalenDrain.h"
#include "players/VantelTorvalenProperty.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;
// Passed as the killer to onDie for deaths no player caused; the player indices used here are 0
// and 1, so 2 lies outside them.
constexpr int NoKiller = 2;

// The fixture gives every difficulty the same budgets, so the expected sums hold whichever
// difficulty a test reads: 3500 score, 1000 gold with 35% for checkpoints, and 100 torvalen with
// half for checkpoints.
class LevelRewardsTest : public LevelWorld {
protected:
  void SetUp() override {
    LevelWorld::SetUp();
    levels.resetLevelInfo();
    for (int d = 0; d < 3; ++d) {
      levels.scoreBudget[d] = 3500;
      levels.goldBudget[d] = 1000;
      levels.torvalenBudget[d] = 100.0f;
      levels.checkpointGoldShare[d] = 0.35f;
      levels.checkpointTorvalenShare[d] = 0.5f;
    }
    // This alternation state is static and outlives a single test; resetting it makes kills
    // without a killer start with player 1 in every test.
    VantelAddScoreOnDie::sNoKillerToggle = 0;
    manager.setDifficulty(Difficulty::Normal);
  }
  // Builds an enemy at (50, 5, 0) with a score-on-death component and adds its weights to the
  // level's sums. An enemy's share is its weight over that sum, so each enemy made here lowers the
  // share of those already made.
  VantelAddScoreOnDie* enemy(float score, float torvalen, float gold, const char* goldPrefab = "") {
    auto* e =
        static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(50, 5, 0)));
    auto* reward = new VantelAddScoreOnDie();
    reward->setFactors(score, torvalen, gold);
    reward->mGoldPrefab = goldPrefab;
    EXPECT_EQ(e->AddComponent(reward), 1);
    levels.enemyScoreFactorSum += score;
    levels.enemyTorvalenFactorSum += torvalen;
    levels.enemyGoldFactorSum += gold;
    return reward;
  }
  float score(PlayerNumber::Enum p) const { return manager.getPlayerLevelState(p).score; }
  float gold(PlayerNumber::Enum p) const { return manager.getPlayerLevelState(p).gold; }
  // Reads the buggy's torvalen, creating the property first if the buggy has none yet.
  float torvalenOf(VantelBaseEntity* buggy) {
    return VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(buggy->getCompoundInterface())
        ->current;
  }
};
} // namespace

// --- score and rewards on death ------------------------------------------------------

TEST_F(LevelRewardsTest, AnEnemysShareOfTheBudgets) {
  struct Case {
    const char* what;
    int difficulty;
    float goldShare, goldSum, goldFactor;
    float gold;
  };
  // Gold is budget × (1 − checkpoint share) × factor / factor sum. Normal gives 1000 × 0.65 × 2 /
  // 10 = 130, and hard gives 1000 × 2 / 10 = 200. A zero sum or a difficulty outside 0..2 gives 0.
  const Case cases[] = {
      {"normal: the enemies get what the checkpoints do not", 1, 0.35f, 10.0f, 2.0f, 130.0f},
      {"hard: no checkpoint share, the whole budget", 2, 0.0f, 10.0f, 2.0f, 200.0f},
      {"no rewarding enemies", 1, 0.35f, 0.0f, 2.0f, 0.0f},
      {"an unknown difficulty", 5, 0.35f, 10.0f, 2.0f, 0.0f},
  };
  // The gold sum and factor are set for each case below, so the weights given here do not affect
  // the gold checked.
  VantelAddScoreOnDie* reward = enemy(1, 1, 1);
  for (const Case& c : cases) {
    // Keeps the write inside the three-entry budget arrays; difficulty 5 is only passed to
    // computeAmounts.
    if (c.difficulty >= 0 && c.difficulty < 3)
      levels.checkpointGoldShare[c.difficulty] = c.goldShare;
    levels.enemyGoldFactorSum = c.goldSum;
    reward->mGoldFactor = c.goldFactor;
    EXPECT_FLOAT_EQ(reward->computeAmounts(levels, c.difficulty).gold, c.gold) << c.what;
  }
}

// Three enemies of different weights killed by both players: together they
// pay exactly the level's score budget and the enemies' part of the gold.
TEST_F(LevelRewardsTest, TheKillsAddUpToTheBudgetsAndPayOnce) {
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  manager.spawnPlayerBuggy(hkvVec3(5, 8, 1), hkvVec3(), P2, true, false);
  // Score weights 1, 2 and 0.5 sum to 3.5, so the kills pay 1000, 2000 and 500 of 3500. Gold
  // weights 1, 3 and 1 sum to 5 over the 650 the checkpoints leave, giving 130, 390 and 130.
  VantelAddScoreOnDie* a = enemy(1.0f, 1.0f, 1.0f);
  VantelAddScoreOnDie* b = enemy(2.0f, 1.0f, 3.0f);
  VantelAddScoreOnDie* c = enemy(0.5f, 1.0f, 1.0f);
  // Only the changes from these values are checked.
  const float score1 = score(P1), score2 = score(P2), gold1 = gold(P1), gold2 = gold(P2);
  a->onDie(1, 0);
  b->onDie(1, 1); // player 2's kill
  c->onDie(0, 0);
  // A second death pays nothing, because the reward is already marked as paid.
  a->onDie(1, 1); // dies again: nothing more
  EXPECT_TRUE(a->isPaid());
  EXPECT_FLOAT_EQ(score(P1) - score1 + score(P2) - score2, 3500.0f);
  EXPECT_FLOAT_EQ(score(P2) - score2, 2000.0f);
  EXPECT_FLOAT_EQ(gold(P1) - gold1 + gold(P2) - gold2, 650.0f);
  EXPECT_FLOAT_EQ(gold(P2) - gold2, 390.0f);
}

// Kills that no player made alternate for score, starting with player 1 and
// skipping a player without a living buggy; gold paid without a prefab then
// goes to both players.
TEST_F(LevelRewardsTest, KillsWithoutAPlayerAlternate) {
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  VantelBaseEntity* b2 = manager.spawnPlayerBuggy(hkvVec3(5, 8, 1), hkvVec3(), P2, true, false);
  ASSERT_NE(b2, nullptr);
  std::vector<VantelAddScoreOnDie*> enemies;
  // Four equal weights give 3500 / 4 = 875 score and 650 / 4 = 162.5 gold per kill.
  for (int i = 0; i < 4; ++i)
    enemies.push_back(enemy(1.0f, 0.0f, 1.0f));
  // Alternation gives player 1, player 2, player 1. The fourth kill would go to player 2, who is
  // dead by then, so it goes to player 1.
  const int expected[] = {0, 1, 0, 0}; // the last after player 2 died
  for (int i = 0; i < 4; ++i) {
    if (i == 3)
      manager.setPlayerDead(P2, true);
    const float before[2] = {score(P1), score(P2)};
    const float goldBefore[2] = {gold(P1), gold(P2)};
    // With no killer and no gold prefab, each player gains the full 162.5, player 2 even after
    // dying.
    enemies[i]->onDie(0, NoKiller);
    EXPECT_FLOAT_EQ(score(static_cast<PlayerNumber::Enum>(expected[i])) - before[expected[i]], 875.0f) << i;
    EXPECT_FLOAT_EQ(score(static_cast<PlayerNumber::Enum>(1 - expected[i])), before[1 - expected[i]]) << i;
    EXPECT_FLOAT_EQ(gold(P1) - goldBefore[0], 162.5f) << i;
    EXPECT_FLOAT_EQ(gold(P2) - goldBefore[1], 162.5f) << i;
  }
}

TEST_F(LevelRewardsTest, PickupsAreSpawnedByCount) {
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  struct Case {
    const char* torvalenPrefab;
    int pills;
    const char* goldPrefab;
    int coins;
    int spawned;
    float directGold;
  };
  // Spawned count is pills plus coins when their prefabs are set: 3 + 2 = 5 and 0 + 1 = 1. With
  // neither prefab nothing spawns, and the 650 gold goes straight to player 1, the killer.
  const Case cases[] = {
      {"prefabs/test/pill.vprefab", 3, "prefabs/collectables/coin_collected.vprefab", 2, 5, 0.0f},
      {"prefabs/test/pill.vprefab", 0, "prefabs/collectables/coin_collected.vprefab", 1, 1, 0.0f},
      {"", 3, "", 2, 0, 650.0f}, // no torvalen without a prefab; gold straight to the killer
  };
  for (const Case& c : cases) {
    // Zeroing the sums makes the single enemy below hold every weight, so it earns the whole enemy
    // share of 650 gold.
    levels.enemyScoreFactorSum = levels.enemyTorvalenFactorSum = levels.enemyGoldFactorSum = 0.0f;
    VantelAddScoreOnDie* reward = enemy(1, 1, 1, c.goldPrefab);
    reward->mTorvalenPrefab = c.torvalenPrefab;
    reward->mAmountOfTorvalenPills = c.pills;
    reward->mAmountOfGoldPickups = c.coins;
    // The spawn counter keeps running across cases, so only its change is compared.
    const int before = VantelRewardPickups::spawnedCount();
    const float goldBefore = gold(P1);
    reward->onDie(1, 0);
    EXPECT_EQ(VantelRewardPickups::spawnedCount() - before, c.spawned) << c.pills << " " << c.coins;
    EXPECT_FLOAT_EQ(gold(P1) - goldBefore, c.directGold);
  }
}

TEST_F(LevelRewardsTest, LevelStartScalesEveryWeight) {
  // After the level loads, the weights come out as 0.75, 1.5 and 3.0, each three quarters of 1, 2
  // and 4, so their ratios stay the same.
  VantelAddScoreOnDie* reward = enemy(1.0f, 2.0f, 4.0f);
  levelLoaded();
  EXPECT_FLOAT_EQ(reward->mScoreFactor, 0.75f);
  EXPECT_FLOAT_EQ(reward->mTorvalenFactor, 1.5f);
  EXPECT_FLOAT_EQ(reward->mGoldFactor, 3.0f);
}

// --- torvalen drain -------------------------------------------------------------

TEST_F(LevelRewardsTest, DrainTakesTorvalenWhileAPlayerIsInRange) {
  VantelBaseEntity* buggy = manager.spawnPlayerBuggy(hkvVec3(0, 5, 1), hkvVec3(), P1, true, false);
  ASSERT_NE(buggy, nullptr);
  const float start = torvalenOf(buggy);
  // The enemy stands 10 units from the buggy at x 0, which counts as in range; at x 40 the buggy
  // is 30 away and out of range.
  auto* enemyEntity = place<VantelBaseEntity>("VantelBaseEntity", "sucker", 10.0f, 5.0f, 1.0f);
  auto* drain = new VantelTorvalenDrain();
  ASSERT_EQ(enemyEntity->AddComponent(drain), 1);
  // Discards the events recorded so far, so each step compares only its own.
  events();
  struct Step {
    float x;       // the buggy's place
    float seconds; // run for this long in 0.1 s ticks
    float drained; // the enemy's total afterwards
    std::vector<std::string> events;
  };
  // Ticks of 1/8 s, exact in binary.
  const Step steps[] = {
      {0.0f, 0.375f, 0.0f, {"OnStartTorvalenDrain sucker nil"}}, // in range; the first draw at 0.5 s
      {0.0f, 0.125f, 1.0f, {}},
      {0.0f, 1.0f, 3.0f, {}},                                  // 2 per second
      {40.0f, 5.0f, 3.0f, {"OnStopTorvalenDrain sucker nil"}}, // out of range: the timer waits
      {0.0f, 0.125f, 3.0f, {"OnStartTorvalenDrain sucker nil"}},
      {0.0f, 0.375f, 4.0f, {}}, // the rest of the interval
  };
  // Draws come after every 0.5 s spent in range, 1 each. Three ticks give nothing, the fourth
  // gives 1, and eight more draw at 1.0 and 1.5 s for 3. Five seconds out of range leave the timer
  // where it was, and four ticks back in range finish the interval for 4.
  for (const Step& s : steps) {
    buggy->SetPosition(hkvVec3(s.x, 5, 1));
    // Rounds seconds × 8 to a whole tick count; 0.375 gives 3 and 5 gives 40.
    for (int i = 0; i < static_cast<int>(s.seconds * 8.0f + 0.5f); ++i)
      drain->tick(0.125f);
    EXPECT_NEAR(drain->getDrainedTotal(), s.drained, 1e-4f) << s.x << " " << s.seconds;
    EXPECT_EQ(events(), s.events);
  }
  // The buggy loses at most what it had: 4, or its whole stock if that is smaller.
  EXPECT_NEAR(start - torvalenOf(buggy), std::min(start, 4.0f), 1e-4f);
}

TEST_F(LevelRewardsTest, DrainDropsWhatItTookOnceInPickupsOfAtMostOne) {
  VantelBaseEntity* buggy = manager.spawnPlayerBuggy(hkvVec3(0, 5, 1), hkvVec3(), P1, true, false);
  // An empty buggy; the drain still counts the full 1.25 for each draw.
  VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(buggy->getCompoundInterface())
      ->current = 0.0f;
  auto* enemyEntity = place<VantelBaseEntity>("VantelBaseEntity", "sucker", 10.0f, 5.0f, 1.0f);
  auto* drain = new VantelTorvalenDrain();
  drain->mTorvalen = 1.25f;
  ASSERT_EQ(enemyEntity->AddComponent(drain), 1);
  // Two ticks of 0.5 s make two draws of 1.25, for 2.5 in all.
  drain->tick(0.5f);
  drain->tick(0.5f);
  // An empty player still counts in full.
  EXPECT_FLOAT_EQ(drain->getDrainedTotal(), 2.5f);
  const int before = VantelRewardPickups::spawnedCount();
  // The 2.5 is split into pickups of at most 1: 1, 1 and 0.5, so three pickups spawn.
  drain->onDie(0, NoKiller);
  EXPECT_EQ(VantelRewardPickups::spawnedCount() - before, 3);
  std::vector<float> amounts;
  for (VantelCollectable* c : pickups()) {
    amounts.push_back(c->mTorvalen);
    EXPECT_EQ(c->mCollectedByPlayer, PlayerNumber::NoPlayer); // killed by nobody: they lie free
  }
  std::sort(amounts.begin(), amounts.end());
  EXPECT_EQ(amounts, (std::vector<float>{0.5f, 1.0f, 1.0f}));
  // Dying empties the total, so the second death below drops nothing more.
  EXPECT_FLOAT_EQ(drain->getDrainedTotal(), 0.0f);
  drain->onDie(0, 0);
  EXPECT_EQ(VantelRewardPickups::spawnedCount() - before, 3);
}

TEST_F(LevelRewardsTest, DrainFlyingObjectsReachTheEnemy) {
  VantelBaseEntity* buggy = manager.spawnPlayerBuggy(hkvVec3(0, 5, 1), hkvVec3(), P1, true, false);
  ASSERT_NE(buggy, nullptr);
  auto* enemyEntity = place<VantelBaseEntity>("VantelBaseEntity", "sucker", 10.0f, 5.0f, 1.0f);
  auto* drain = new VantelTorvalenDrain();
  drain->mTorvalenPrefab = "prefabs/test/pill.vprefab";
  drain->mSpeed = 10.0f;
  ASSERT_EQ(enemyEntity->AddComponent(drain), 1);
  // Half a second makes one draw, carried by a flying object between the buggy at x 0 and the
  // enemy at x 10.
  drain->tick(0.5f);
  EXPECT_EQ(drain->getFlyingObjectCount(), 1);
  buggy->SetPosition(hkvVec3(100, 5, 1)); // away: no more draws
  // Twenty ticks of 0.05 s make 1 s, the time to cover 10 units at 10 per second.
  for (int i = 0; i < 20; ++i)
    drain->tick(0.05f);
  EXPECT_EQ(drain->getFlyingObjectCount(), 0); // 10 units at 10 per second
}

// --- player spawner ------------------------------------------------------------------

// Which spawners of a level with both kinds bring buggies, by the game's states.
TEST_F(LevelRewardsTest, SpawnersByGameMode) {
  struct Case {
    std::vector<VantelStates::Enum> states;
    VNetType_e net;
    bool player1, player2;
  };
  // Single player uses the spawner at x 20, and multiplayer uses the two marked spawners at x 30.
  // Without InGame, or on a client, no buggy spawns.
  const Case cases[] = {
      {{VantelStates::InGame, VantelStates::SinglePlayer}, VNT_None, true, false},
      {{VantelStates::InGame, VantelStates::Multiplayer}, VNT_None, true, true},
      {{VantelStates::SinglePlayer}, VNT_None, false, false}, // not in the game
      {{VantelStates::InGame, VantelStates::Multiplayer}, VNT_Client, false, false},
  };
  for (const Case& c : cases) {
    VRakNetManager::GlobalManager().SetNetType(c.net);
    VantelGlobalStates set;
    for (VantelStates::Enum s : c.states)
      set.set(s);
    states.resetStates(set);
    place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 20.0f, 5.0f, 1.0f);
    auto* left = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 30.0f, 3.0f, 1.0f);
    auto* right = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 30.0f, 7.0f, 1.0f);
    // Left and right are the multiplayer spawn points, with right for player 2. The unmarked
    // spawner at x 20 supplies player 1 in single player.
    left->mMultiplayerSpawnpoint = right->mMultiplayerSpawnpoint = TRUE;
    right->mPlayer = PlayerNumber::Player2;
    levelLoaded();
    VantelBaseEntity* b1 = manager.getPlayerEntity(P1);
    VantelBaseEntity* b2 = manager.getPlayerEntity(P2);
    EXPECT_EQ(b1 != nullptr, c.player1);
    EXPECT_EQ(b2 != nullptr, c.player2);
    if (b1)
      EXPECT_FLOAT_EQ(b1->GetPosition().x, c.player2 ? 30.0f : 20.0f);
    if (c.player1)
      EXPECT_EQ(events().front(), "OnSpawn player buggy");
    // A client spawns no buggy but still records player 2's start progress.
    if (c.net == VNT_Client)
      EXPECT_NEAR(manager.getPlayerLevelState(P2).trackProgress, 0.03f, 1e-4f); // the start is recorded
    // Removes the buggies, the world and any pending events, so the next case starts from nothing.
    for (int p = 0; p < 2; ++p) {
      if (VantelBaseEntity* b = manager.getPlayerEntity(static_cast<PlayerNumber::Enum>(p)))
        manager.deInitPlayer(static_cast<PlayerNumber::Enum>(p), b);
    }
    Vision::DeInitWorld();
    events();
  }
}

// A buggy prefab that cannot be read leaves no level to play: the spawner
// stops the game with a fatal error instead of a level without a buggy.
TEST_F(LevelRewardsTest, ADamagedBuggyPrefabStopsTheLevel) {
  std::string bytes = readTextFile(data.file(VantelPlayerManager::BUGGY_PREFAB));
  ASSERT_GT(bytes.size(), 40u);
  // Halving the file leaves a cut-off prefab; the size check makes sure there is enough content
  // for the cut to matter.
  bytes.resize(bytes.size() / 2);
  writeTextFile(data.file(VantelPlayerManager::BUGGY_PREFAB), bytes);
  // Drops prefabs no longer in use, so the spawn reads the damaged file from disk.
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  auto* spawner = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 20.0f, 5.0f, 1.0f);
  // The spawner returns no buggy and reports exactly one fatal error, naming the prefab path.
  EXPECT_EQ(spawner->spawnPlayerWithConfiguration(), nullptr);
  ASSERT_EQ(capture.fatals.size(), 1u);
  EXPECT_NE(capture.fatals[0].find("prefabs/buggy/buggy.vprefab"), std::string::npos) << capture.fatals[0];
  EXPECT_TRUE(capture.saw("buggy.vprefab"));
  // Clears the captured messages, including the expected fatal error.
  capture.clear();
}

TEST_F(LevelRewardsTest, EditorEquipmentIdsChangeOnlyTheirFields) {
  auto* spawner = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 20.0f, 5.0f, 1.0f);
  spawner->mEditorBuggyID = 5;
  const PlayerGlobalState before = manager.getPlayerGlobalState(P1);
  // In the editor the spawner takes the buggy id from mEditorBuggyID; the flag is set back
  // straight after, so later code runs outside the editor.
  Vision::Editor.SetInEditor(true);
  spawner->spawnPlayerWithConfiguration();
  Vision::Editor.SetInEditor(false);
  const PlayerGlobalState& after = manager.getPlayerGlobalState(P1);
  EXPECT_EQ(after.buggyId, 5u);
  EXPECT_EQ(after.primaryWeaponId, before.primaryWeaponId);
  EXPECT_EQ(after.frontRamId, before.frontRamId);
  EXPECT_EQ(after.secondaryWeaponId, before.secondaryWeaponId);
}

TEST_F(LevelRewardsTest, SpawnerArchiveKeepsModeAndPlayer) {
  auto* spawner = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 20.0f);
  spawner->mMultiplayerSpawnpoint = TRUE;
  spawner->mPlayer = 1;
  // Round trip through an archive into a freshly created spawner; mPlayer comes back as the
  // network player.
  std::vector<unsigned char> bytes = archiveBytes([&](VArchive& ar) { spawner->Serialize(ar); });
  auto* copy = static_cast<VantelPlayerSpawnerEntity*>(
      Vision::Game.CreateEntity("VantelPlayerSpawnerEntity", hkvVec3()));
  ASSERT_TRUE(readArchive(bytes, [&](VArchive& ar) { copy->Serialize(ar); }));
  EXPECT_EQ(copy->mMultiplayerSpawnpoint, TRUE);
  EXPECT_EQ(copy->GetNetworkPlayer(), 1);
}

// On a host the spawners record the start and become the network spawn
// points; the buggies come later with the host's spawn of both.
TEST_F(LevelRewardsTest, OnAHostSpawnersAreTheNetworkSpawnPoints) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  VantelGlobalStates set;
  set.set(VantelStates::InGame);
  set.set(VantelStates::Multiplayer);
  states.resetStates(set);
  auto* left = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 30.0f, 3.0f, 1.0f);
  auto* right = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 30.0f, 7.0f, 1.0f);
  left->mMultiplayerSpawnpoint = right->mMultiplayerSpawnpoint = TRUE;
  right->mPlayer = PlayerNumber::Player2;
  // On a server, loading the level spawns no buggy. The spawners are stored as each player's
  // network spawn point, and the lateral position and start progress are recorded.
  levelLoaded();
  EXPECT_EQ(manager.getPlayerEntity(P1), nullptr);
  EXPECT_EQ(manager.getNetworkSpawnPoint(P1), left);
  EXPECT_EQ(manager.getNetworkSpawnPoint(P2), right);
  EXPECT_NEAR(manager.getPlayerLevelState(P1).lateralPosition, 0.3f, 1e-4f);
  EXPECT_NEAR(manager.getStartProgress(), 0.03f, 1e-4f);
}

// The level-start spawn runs when the level has loaded and again at the end
// of its intro: a player who has a buggy keeps it.
TEST_F(LevelRewardsTest, ASecondLevelStartSpawnKeepsTheBuggy) {
  VantelGlobalStates set;
  set.set(VantelStates::InGame);
  set.set(VantelStates::SinglePlayer);
  states.resetStates(set);
  auto* spawner = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player", 20.0f, 5.0f, 1.0f);
  spawner->spawnPlayerOnLevelStart();
  VantelBaseEntity* first = manager.getPlayerEntity(P1);
  ASSERT_NE(first, nullptr);
  // Called again, as at the end of the intro: player 1 already has a buggy, so the same entity
  // stays and no second OnSpawn event is raised.
  spawner->spawnPlayerOnLevelStart();
  EXPECT_EQ(manager.getPlayerEntity(P1), first);
  EXPECT_EQ(events(), std::vector<std::string>{"OnSpawn player buggy"});
}
