// Checkpoints: when they count for which player, what they tell the level
// script and the player's record, and the rewards they hand out.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "players/VantelCheckpointEntity.h"
#include "players/VantelRewardPickups.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class CheckpointTest : public LevelWorld {
protected:
  VantelCheckpointEntity* checkpoint(const char* key, float metres) {
    auto* c = place<VantelCheckpointEntity>("VantelCheckpointEntity", key, metres);
    c->mTorvalenPrefab = "prefabs/test/pill.vprefab";
    return c;
  }
};
} // namespace

// Player progress over the ticks against two checkpoints at 0.3 and 0.6: each
// counts once per player, in the tick the player's progress passes it.
TEST_F(CheckpointTest, CountOncePerPlayerWhenTheProgressPassesThem) {
  VantelBaseEntity* b1 = manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  VantelBaseEntity* b2 = manager.spawnPlayerBuggy(hkvVec3(5, 8, 1), hkvVec3(), P2, true, false);
  ASSERT_TRUE(b1 && b2);
  b2->SetEntityKey("buggy2");
  checkpoint("cp_a", 300.0f);
  checkpoint("cp_b", 600.0f);
  sectorsRead();
  events();
  struct Tick {
    float p1, p2;
    std::vector<std::string> events;
    int checkpoints1, checkpoints2;
  };
  const Tick ticks[] = {
      {0.10f, 0.05f, {}, 0, 0},
      {0.30f, 0.10f, {}, 0, 0}, // exactly on the checkpoint is not past it
      {0.31f, 0.10f, {"OnCheckpoint cp_a buggy"}, 1, 0},
      {0.35f, 0.31f, {"OnCheckpoint cp_a buggy2"}, 1, 1},
      {0.20f, 0.31f, {}, 1, 1}, // back behind and forward again: no second count
      {0.35f, 0.31f, {}, 1, 1},
      {0.70f, 0.90f, {"OnCheckpoint cp_b buggy", "OnCheckpoint cp_b buggy2"}, 2, 2},
      {0.95f, 0.95f, {}, 2, 2},
  };
  for (const Tick& t : ticks) {
    setProgress(P1, t.p1);
    setProgress(P2, t.p2);
    gameTick();
    EXPECT_EQ(events(), t.events) << "at " << t.p1 << ", " << t.p2;
    EXPECT_EQ(manager.getPlayerLevelState(P1).checkpoints, t.checkpoints1);
    EXPECT_EQ(manager.getPlayerLevelState(P2).checkpoints, t.checkpoints2);
  }
}

// The level's first ticks can come before the player's buggy spawns: the
// checkpoint still counts the player who then passes it.
TEST_F(CheckpointTest, TicksBeforeTheBuggySpawnsDoNotEndTheWatch) {
  VantelCheckpointEntity* c = checkpoint("cp_a", 300.0f);
  sectorsRead();
  events();
  gameTick();
  gameTick();
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  setProgress(P1, 0.5f);
  gameTick();
  EXPECT_TRUE(c->hasPassed(0));
  EXPECT_EQ(manager.getPlayerLevelState(P1).checkpoints, 1);
  EXPECT_EQ(events(), std::vector<std::string>{"OnCheckpoint cp_a buggy"});
}

TEST_F(CheckpointTest, AJumpPastTwoCheckpointsPassesBothInOneTickWithTheClockAsTime) {
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  VantelCheckpointEntity* a = checkpoint("cp_a", 200.0f);
  VantelCheckpointEntity* b = checkpoint("cp_b", 400.0f);
  sectorsRead();
  EXPECT_NEAR(a->getProgress(), 0.2f, 1e-4f);
  a->tick(1.5f);
  b->tick(2.5f);
  setProgress(P1, 0.5f);
  a->tick(0.5f);
  b->tick(0.5f);
  EXPECT_TRUE(a->hasPassed(0) && b->hasPassed(0));
  EXPECT_FALSE(a->hasPassed(1)); // player 2 has no buggy and no progress
  EXPECT_EQ(manager.getPlayerLevelState(P1).checkpoints, 2);
  EXPECT_FLOAT_EQ(manager.getPlayerLevelState(P1).checkpointTime, 3.0f); // the later checkpoint's clock
}

TEST_F(CheckpointTest, OffTheSectorMapItWarnsAndCountsAtTheFirstTick) {
  VantelCheckpointEntity* off = checkpoint("off", 300.0f);
  off->SetPosition(hkvVec3(300.0f, 50.0f, 0.0f));
  sectorsRead();
  EXPECT_TRUE(capture.saw("VantelCheckpointEntity hat keine sinnvolle Interpolation"));
  EXPECT_FLOAT_EQ(off->getProgress(), -1.0f);
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  setProgress(P1, 0.0f);
  gameTick();
  EXPECT_TRUE(off->hasPassed(0));
}

// The level's budgets of the difficulty shared over the checkpoints by their
// factors: torvalen and gold by the checkpoints' shares, health whole.
TEST_F(CheckpointTest, RewardsShareTheBudgetsByFactor) {
  levels.resetLevelInfo();
  for (int d = 0; d < 3; ++d) {
    levels.torvalenBudget[d] = 100.0f;
    levels.goldBudget[d] = 1000;
    levels.healthBudget[d] = 60.0f;
    levels.checkpointTorvalenShare[d] = 0.5f;
    levels.checkpointGoldShare[d] = 0.35f;
  }
  levels.checkpointTorvalenShare[2] = levels.checkpointGoldShare[2] = 0.0f; // hard: the enemies get it all
  VantelCheckpointEntity* a = checkpoint("cp_a", 200.0f);
  VantelCheckpointEntity* b = checkpoint("cp_b", 400.0f);
  b->mGoldFactor = 3.0f;
  b->mHealthPrefab = ""; // pays no health and takes no share of it
  levelLoaded();
  EXPECT_FLOAT_EQ(levels.checkpointTorvalenFactorSum, 2.0f);
  EXPECT_FLOAT_EQ(levels.checkpointGoldFactorSum, 4.0f);
  EXPECT_FLOAT_EQ(levels.checkpointHealthFactorSum, 1.0f);
  struct Case {
    int difficulty;
    const VantelCheckpointEntity* checkpoint;
    float torvalen, gold, health;
  };
  const Case cases[] = {
      {0, a, 25.0f, 87.5f, 60.0f},
      {0, b, 25.0f, 262.5f, 60.0f},
      {2, a, 0.0f, 0.0f, 60.0f},
      {3, a, 0.0f, 0.0f, 0.0f}, // no such difficulty
  };
  for (const Case& c : cases) {
    const VantelCheckpointEntity::Rewards r = c.checkpoint->computeRewards(levels, c.difficulty);
    EXPECT_FLOAT_EQ(r.torvalen, c.torvalen) << c.difficulty;
    EXPECT_FLOAT_EQ(r.gold, c.gold) << c.difficulty;
    EXPECT_FLOAT_EQ(r.health, c.health) << c.difficulty;
  }
  // Both checkpoints together pay exactly the checkpoints' part of the budgets.
  const auto ra = a->computeRewards(levels, 1), rb = b->computeRewards(levels, 1);
  EXPECT_FLOAT_EQ(ra.torvalen + rb.torvalen, 50.0f);
  EXPECT_FLOAT_EQ(ra.gold + rb.gold, 350.0f);
}

TEST_F(CheckpointTest, EachPlayerPassingGetsItsOwnRowOfPickups) {
  levels.resetLevelInfo();
  levels.torvalenBudget[1] = 100.0f;
  levels.checkpointTorvalenShare[1] = 0.5f;
  levels.goldBudget[1] = 100;
  levels.checkpointGoldShare[1] = 0.5f;
  levels.healthBudget[1] = 10.0f;
  manager.setDifficulty(Difficulty::Normal);
  VantelCheckpointEntity* c = checkpoint("cp", 300.0f);
  c->mAmountOfTorvalenPills = 4;
  c->mAmountOfGoldPickups = 3;
  c->mAmountOfHealthPickups = 0; // nothing of a kind without copies
  levelLoaded();
  sectorsRead();
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  manager.spawnPlayerBuggy(hkvVec3(5, 8, 1), hkvVec3(), P2, true, false);
  setProgress(P1, 0.4f);
  setProgress(P2, 0.4f);
  const int before = VantelRewardPickups::spawnedCount();
  gameTick();
  EXPECT_EQ(VantelRewardPickups::spawnedCount() - before, 2 * (4 + 3));
  // Each player's row pays exactly the checkpoint's share, to that player
  // alone, launched along the track.
  float torvalen[2] = {}, gold[2] = {};
  for (VantelCollectable* c : pickups()) {
    ASSERT_TRUE(c->mCollectedByPlayer == 0 || c->mCollectedByPlayer == 1);
    torvalen[c->mCollectedByPlayer] += c->mTorvalen;
    gold[c->mCollectedByPlayer] += c->mGold;
    EXPECT_EQ(c->mHealth, 0.0f);
  }
  for (int p = 0; p < 2; ++p) {
    EXPECT_FLOAT_EQ(torvalen[p], 50.0f) << p;
    EXPECT_FLOAT_EQ(gold[p], 50.0f) << p;
  }
  // Nothing more once both have passed.
  gameTick();
  EXPECT_EQ(VantelRewardPickups::spawnedCount() - before, 2 * (4 + 3));
}

TEST_F(CheckpointTest, ArchiveRoundTripAndWrongVersion) {
  VantelCheckpointEntity* c = checkpoint("cp", 300.0f);
  c->mGoldZeit = 11.0f;
  c->mAmountOfGoldPickups = 7;
  c->mHealthPrefab = "prefabs/h.vprefab";
  std::vector<unsigned char> bytes = archiveBytes([&](VArchive& ar) { c->Serialize(ar); });
  auto* copy =
      static_cast<VantelCheckpointEntity*>(Vision::Game.CreateEntity("VantelCheckpointEntity", hkvVec3()));
  ASSERT_TRUE(readArchive(bytes, [&](VArchive& ar) { copy->Serialize(ar); }));
  EXPECT_FLOAT_EQ(copy->mGoldZeit, 11.0f);
  EXPECT_EQ(copy->mAmountOfGoldPickups, 7);
  EXPECT_STREQ(copy->mHealthPrefab, "prefabs/h.vprefab");

  // The version byte follows the engine entity's own data.
  const std::vector<unsigned char> base =
      archiveBytes([&](VArchive& ar) { static_cast<VisBaseEntity_cl*>(c)->VisBaseEntity_cl::Serialize(ar); });
  ASSERT_LT(base.size(), bytes.size());
  ASSERT_EQ(bytes[base.size()], 7);
  bytes[base.size()] = 6;
  EXPECT_FALSE(readArchive(bytes, [&](VArchive& ar) { copy->Serialize(ar); }));
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden einer VantelCheckpointEntity!"));
}
