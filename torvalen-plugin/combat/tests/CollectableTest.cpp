// Pick-ups: who claims a free one, the flight to the player, the pay-out
// (once, also when the pick-up lives on for a tick), score coins and the
// two-player rewards, the bounce.
#include "CombatWorld.h"
#include "combat/VantelCollectable.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelCollectableManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"

namespace {

class CollectableTest : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    // The collectable code reaches the player, level and state data through these global pointers,
    // so each test's fixture managers must be installed before any pick-up is added.
    VantelStateMachine::sGlobalManager = &states;
    VantelPlayerManager::sGlobalManager = &players;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelCollectableManager::sGlobalManager = &collectables;
  }
  void TearDown() override {
    // The world is torn down while the global pointers still point at the fixture's managers, so
    // anything its teardown reaches still finds them. Only then are the pointers cleared.
    Vision::DeInitWorld();
    VantelCollectableManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    CombatWorld::TearDown();
  }
  // A player's buggy standing at a place.
  VantelBaseEntity* buggy(PlayerNumber::Enum player, const hkvVec3& at, float health = 1.0f) {
    VantelBaseEntity* b = entity(at);
    players.initPlayer(player, b);
    players.setPlayerTrackPosition(player, at, hkvVec3(0, 1, 0), -1.0f, 0.0f);
    players.setPlayerHealth(player, health);
    return b;
  }
  VantelCollectable* pickUp(const hkvVec3& at, float gold, float score = 0, float health = 0,
                            float torvalen = 0) {
    VantelBaseEntity* e = entity(at);
    auto* c = new VantelCollectable();
    // Both flags are switched off before AddComponent so that the pick-up starts where it was
    // placed and pays plain gold. Tests that want a score coin set the flag afterwards.
    c->mStartWithRandomDir = FALSE;
    c->mCountAsScoreCoin = FALSE;
    c->mGold = gold;
    c->mScore = score;
    c->mHealth = health;
    c->mTorvalen = torvalen;
    EXPECT_EQ(e->AddComponent(c), 1);
    return c;
  }
  // Ticks of the manager (and removals) until nothing is left or the limit.
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      collectables.tick(Frame);
      Vision::Game.ProcessMessageQueue();
    }
  }
  int live() const {
    int n = 0;
    // The manager can keep an entry whose collectable is null. Only entries with a non-null
    // collectable count as live.
    for (const auto& entry : collectables.getEntries())
      n += entry.collectable != nullptr;
    return n;
  }

  VantelStateMachine states;
  VantelPlayerManager players;
  VantelLevelInfoManager levels;
  VantelCollectableManager collectables;
};

} // namespace

TEST_F(CollectableTest, TheNearerPlayerClaimsAndEqualDistancesGoToPlayerTwo) {
  struct Case {
    float d1, d2;
    int claimant; // -1: nobody
  };
  // Player one stands d1 to the east and player two d2 to the west. The {12, 11} case expects
  // nobody, while the {12, 5} and {5, 12} cases expect a claimant, so the test puts the claim
  // reach above 5 m and at or below 11 m.
  const Case cases[] = {{3, 5, 0}, {5, 3, 1}, {4, 4, 1}, {12, 5, 1}, {5, 12, 0}, {12, 11, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d1 << " / " << c.d2);
    buggy(PlayerNumber::Player1, hkvVec3(c.d1, 0, 0));
    buggy(PlayerNumber::Player2, hkvVec3(-c.d2, 0, 0));
    VantelCollectable* coin = pickUp(hkvVec3(0, 0, 0), 5.0f);
    run(1);
    const int expected = c.claimant < 0 ? PlayerNumber::NoPlayer : c.claimant;
    EXPECT_EQ(coin->mCollectedByPlayer, expected);
    // The world and both players are cleared between cases so that the next case registers fresh
    // buggies and a fresh pick-up.
    Vision::DeInitWorld();
    players.deInitPlayer(PlayerNumber::Player1, nullptr);
    players.deInitPlayer(PlayerNumber::Player2, nullptr);
  }
}

TEST_F(CollectableTest, AHealthPickUpWaitsForAHurtPlayer) {
  // Player one is nearer but at full health. The test expects the farther player two, at 0.79
  // health, to claim the repair.
  buggy(PlayerNumber::Player1, hkvVec3(2, 0, 0), 1.0f);
  buggy(PlayerNumber::Player2, hkvVec3(-6, 0, 0), 0.79f);
  VantelCollectable* repair = pickUp(hkvVec3(), 0, 0, 30.0f);
  run(1);
  EXPECT_EQ(repair->mCollectedByPlayer, PlayerNumber::Player2);
}

TEST_F(CollectableTest, AClaimedPickUpFliesToItsPlayerAndPaysOnce) {
  buggy(PlayerNumber::Player1, hkvVec3(8, 0, 0));
  VantelCollectable* coin = pickUp(hkvVec3(), 40.0f, 15.0f);
  float fastest = 0.0f;
  // Each pass runs two manager ticks and one message step. The loop ends early once live() reaches
  // 0, and it has a limit of 120 passes.
  for (int i = 0; i < 120 && live() > 0; ++i) {
    collectables.tick(Frame);
    // The speed is sampled only while the coin is unpaid, so a value read after pay-out cannot
    // raise the maximum.
    fastest = std::max(fastest, coin->isPaidOut() ? fastest : coin->getFollowSpeed());
    // The removal waits for the message step: one more tick before it.
    collectables.tick(Frame);
    Vision::Game.ProcessMessageQueue();
  }
  EXPECT_EQ(live(), 0);
  const PlayerLevelState& s = players.getPlayerLevelState(PlayerNumber::Player1);
  EXPECT_FLOAT_EQ(s.gold, 40.0f);
  EXPECT_FLOAT_EQ(s.score, 15.0f);
  EXPECT_LE(fastest, VantelCollectable::MaxFollowSpeed);
}

TEST_F(CollectableTest, FollowSpeedIsCappedOnALongChase) {
  buggy(PlayerNumber::Player1, hkvVec3(9, 0, 0));
  VantelCollectable* coin = pickUp(hkvVec3(), 1.0f);
  // The large acceleration would carry the speed past the cap within a few ticks if the cap were
  // not applied.
  coin->mFollowAcceleration = 400.0f;
  run(1);
  ASSERT_EQ(coin->mCollectedByPlayer, PlayerNumber::Player1);
  // The player drives away faster than the pick-up can follow.
  for (int i = 0; i < 60; ++i) {
    // The player moves 100 units a second along x, for example x = 9 + 100 × 30 / 60 = 59 at i =
    // 30. The coin therefore never catches up, and each tick must hold the speed at or below the
    // cap.
    players.setPlayerTrackPosition(PlayerNumber::Player1, hkvVec3(9.0f + 100.0f * i * Frame, 0, 0),
                                   hkvVec3(1, 0, 0), -1.0f, 0.0f);
    collectables.tick(Frame);
    ASSERT_LE(coin->getFollowSpeed(), VantelCollectable::MaxFollowSpeed);
  }
  EXPECT_FLOAT_EQ(coin->getFollowSpeed(), VantelCollectable::MaxFollowSpeed);
}

TEST_F(CollectableTest, RewardsForOneAndTwoPlayers) {
  struct Case {
    const char* what;
    bool multiplayer;
    bool shared;
    bool partnerDead;
    float gold1, gold2, torvalen1;
  };
  // In shared multiplayer, both players get the 20 gold and the gem's torvalen doubles from 5 to
  // 10. A dead partner still gets the gold, but the torvalen stays 5. An unshared reward pays only
  // the claimant.
  const Case cases[] = {
      {"single player", false, true, false, 20, 0, 5},
      {"two players share", true, true, false, 20, 20, 10},
      {"partner dead", true, true, true, 20, 20, 5},
      {"from a drain", true, false, false, 20, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The level states are reset per case so that the gold totals start at zero.
    players.resetLevelstates();
    if (c.multiplayer)
      states.setState(VantelStates::Multiplayer);
    else
      states.unSetState(VantelStates::Multiplayer);
    buggy(PlayerNumber::Player1, hkvVec3(1, 0, 0));
    // Player two stands 50 m away, so player one, at 1 m, is the claimant in every case.
    buggy(PlayerNumber::Player2, hkvVec3(-50, 0, 0));
    players.setPlayerDead(PlayerNumber::Player2, c.partnerDead);
    VantelCollectable* gem = pickUp(hkvVec3(), 20.0f, 0, 0, 5.0f);
    gem->setSharedReward(c.shared);
    // Claimed, then paid; the removal waits for the message step.
    collectables.tick(Frame);
    collectables.tick(Frame);
    ASSERT_TRUE(gem->isPaidOut());
    EXPECT_FLOAT_EQ(gem->mTorvalen, c.torvalen1);
    Vision::Game.ProcessMessageQueue();
    EXPECT_EQ(live(), 0);
    EXPECT_FLOAT_EQ(players.getPlayerLevelState(PlayerNumber::Player1).gold, c.gold1);
    EXPECT_FLOAT_EQ(players.getPlayerLevelState(PlayerNumber::Player2).gold, c.gold2);
    Vision::DeInitWorld();
    players.deInitPlayer(PlayerNumber::Player1, nullptr);
    players.deInitPlayer(PlayerNumber::Player2, nullptr);
  }
}

TEST_F(CollectableTest, AScoreCoinPaysItsShareOfTheLevelsGoldBudget) {
  levels.goldBudget[0] = 1000;
  levels.goldBudget[1] = 8000;
  levels.goldBudget[2] = 20000;
  levels.coinCount = 0;
  levels.coinValue = 0;
  levels.infoLoaded = true;
  players.setDifficulty(static_cast<Difficulty::Enum>(2));
  buggy(PlayerNumber::Player1, hkvVec3(1, 0, 0));
  VantelCollectable* coin = pickUp(hkvVec3(), 7.0f);
  coin->mCountAsScoreCoin = TRUE;
  // coinValue was zeroed above and reads 7 after the pick-up was added. Adding it therefore
  // tallied its 7 gold into the level's value.
  EXPECT_EQ(levels.coinValue, 7); // the level's tally, counted at start
  int announced = 0;
  // The handler counts callbacks through a pointer. It is registered only around run(3) and
  // deregistered before it leaves scope.
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } counter;
  counter.n = &announced;
  VantelCollectable::OnScoreCoinCollected.RegisterCallback(&counter);
  run(3);
  VantelCollectable::OnScoreCoinCollected.DeregisterCallback(&counter);
  EXPECT_EQ(announced, 1);
  const PlayerLevelState& s = players.getPlayerLevelState(PlayerNumber::Player1);
  EXPECT_EQ(s.coins, 1);
  // The expected 20 gold differs from the coin's own 7: 0.25 % of 8000 is 20.
  EXPECT_FLOAT_EQ(s.gold, 20.0f); // 0.25 % of the middle budget
}

TEST_F(CollectableTest, ALaunchedPickUpBouncesAndSettlesAtItsGroundHeight) {
  // bobStep is called directly, without the manager or any player, so only the pick-up's own
  // vertical motion is tested. It starts at z = 2 with 15 upwards.
  VantelCollectable* c = pickUp(hkvVec3(0, 0, 2), 1.0f);
  c->setCurrentVelocity(hkvVec3(0, 0, 15));
  float highest = 0.0f;
  for (int i = 0; i < 600; ++i) {
    c->bobStep(Frame);
    highest = std::max(highest, c->getOwnerEntity()->GetPosition().z);
  }
  EXPECT_GT(highest, 3.5f);
  // Settled: it comes to rest exactly at the ground height again and again
  // and bobs only a hair above it in between.
  int rests = 0;
  for (int i = 0; i < 120; ++i) {
    c->bobStep(Frame);
    const float z = c->getOwnerEntity()->GetPosition().z;
    // The exact float compare counts only ticks in which the pick-up sits exactly at z = 2 with
    // zero vertical velocity.
    rests += z == 2.0f && c->getVelocity().z == 0.0f;
    EXPECT_GE(z, 2.0f - 0.01f);
    EXPECT_LE(z, 2.0f + 0.05f);
  }
  EXPECT_GT(rests, 0);
}
