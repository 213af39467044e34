// The two-player catch-up and tether as the game runs them: two player
// buggies on a straight track, their level states written by their player
// components, the sector mapper and the source the player manager installs.
#include <gtest/gtest.h>

#include "VehicleWorld.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelCatchUpSource.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class CatchUpTest : public VehicleWorld {
protected:
  // A straight track of 1000 m along +y from y = -20, 20 m wide.
  static constexpr float TrackStart = -20.0f;
  static constexpr float TrackLength = 1000.0f;

  void SetUp() override {
    VehicleWorld::SetUp();
    VantelStateMachine::sGlobalManager = &states;
    VantelSectorMapper::sGlobalManager = &sectors;
    VantelPlayerManager::sGlobalManager = &players;
    for (int i = 0; i < 50; ++i) {
      const float y0 = TrackStart + i * 20.0f, y1 = y0 + 20.0f;
      sectors.appendSector(hkvVec2(-10, y0), hkvVec2(-10, y1), hkvVec2(10, y1), hkvVec2(10, y0));
    }
    ground(TrackLength + 40.0f, 60.0f);
  }
  void TearDown() override {
    VehicleWorld::TearDown();
    VantelStateMachine::sGlobalManager = nullptr;
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
  }
  // A player's buggy at y, as spawned: the player component is on the buggy
  // before the chassis builds its vehicle.
  Buggy playerBuggy(PlayerNumber::Enum player, float y) {
    Buggy b = buggy(hkvVec3(0.0f, y, 0.8f), true, false);
    auto* component = new VantelPlayer();
    component->mPlayerNumber = player;
    EXPECT_EQ(b.chassisEntity->AddComponent(component), 1);
    b.chassis = new VantelHavokChassis();
    b.chassis->mKeepUprightForce = 0.0f;
    EXPECT_EQ(b.chassisEntity->AddComponent(b.chassis), 1);
    EXPECT_NE(b.vehicle(), nullptr);
    return b;
  }
  static void place(const Buggy& b, float y, float speed) {
    b.hk()->setPosition(hkVector4(0.0f, y, 0.8f));
    b.hk()->setLinearVelocity(hkVector4(0.0f, speed, 0.0f));
    b.hk()->setAngularVelocity(hkVector4());
  }
  static float speedY(const Buggy& b) { return b.hk()->getLinearVelocity().y; }

  VantelStateMachine states;
  VantelSectorMapper sectors;
  VantelPlayerManager players;
};

} // namespace

TEST_F(CatchUpTest, ThePlayerManagerInstallsThePlayersSource) {
  EXPECT_NE(dynamic_cast<VantelPlayersCatchUpSource*>(VantelCatchUpSource::sSource), nullptr);
}

TEST_F(CatchUpTest, TheTetherPullsTwoPlayersFarApartTogether) {
  states.setState(VantelStates::Multiplayer);
  Buggy leader = playerBuggy(P1, 60.0f);
  Buggy rear = playerBuggy(P2, 10.0f);
  frame(30);
  // 50 m apart along the track: 20000 N pull each on 1000 kg.
  EXPECT_GT(speedY(rear), 4.0f);
  EXPECT_LT(speedY(leader), -4.0f);
  EXPECT_TRUE(leader.vehicle()->twoPlayerCatchUp);

  // A leader far ahead at 28 m/s or more is held back by its damping.
  place(leader, 90.0f, 28.0f);
  place(rear, 20.0f, 0.0f);
  frame();
  EXPECT_NEAR(leader.hk()->getLinearDamping(), 100.0f * 1.0039063f, 0.5f);

  // Close together there is no pull.
  place(leader, 30.0f, 0.0f);
  place(rear, 20.0f, 0.0f);
  frame(30);
  EXPECT_NEAR(speedY(rear), 0.0f, 0.5f);
  EXPECT_NEAR(speedY(leader), 0.0f, 0.5f);
}

TEST_F(CatchUpTest, TheLeaderLosesItsThrottleUntilThePartnerLeavesTheRace) {
  Buggy leader = playerBuggy(P1, 100.0f);
  Buggy rear = playerBuggy(P2, 60.0f);
  frame();
  // 40 m ahead at 20 m/s: no throttle for the leader; the rear keeps its own.
  place(leader, 100.0f, 20.0f);
  frame();
  EXPECT_FLOAT_EQ(leader.vehicle()->throttleFactor, 0.0f);
  EXPECT_FLOAT_EQ(rear.vehicle()->throttleFactor, 1.0f);
  // Without the Multiplayer state there is no tether.
  EXPECT_FALSE(leader.vehicle()->twoPlayerCatchUp);

  // Just ahead and slow: full throttle again.
  place(leader, 62.0f, 4.0f);
  frame();
  EXPECT_FLOAT_EQ(leader.vehicle()->throttleFactor, 1.0f);

  // Across the start of a lap the track wraps: 20 m ahead at speed.
  place(leader, TrackStart + 10.0f, 20.0f);
  place(rear, TrackStart + TrackLength - 10.0f, 0.0f);
  frame(2);
  EXPECT_NEAR(leader.vehicle()->throttleFactor, 0.0f, 1e-4f);

  // A partner dead for the level no longer counts: the factor keeps its value.
  place(leader, 100.0f, 20.0f);
  place(rear, 60.0f, 0.0f);
  frame();
  players.setPlayerDead(P2, true);
  place(leader, 62.0f, 4.0f);
  frame();
  EXPECT_FLOAT_EQ(leader.vehicle()->throttleFactor, 0.0f);
}
