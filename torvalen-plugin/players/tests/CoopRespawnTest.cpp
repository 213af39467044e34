// Two players on one road with a ravine beside it: every buggy that falls
// comes back, whatever the order of the two falls, and only a player who
// dies stays out. Each fall costs 60 of the buggy's 100, so a buggy put back
// where it falls again dies of the second fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LevelWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/scene/VPrefabManager.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelPlayer.h"

// Named, so that the unity build's batch mates keep their own helpers.
namespace coop_respawn {
namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPenalty = 60.0f;
constexpr float kRoadZ = 0.5f;
constexpr float kSpeed = 20.0f;
constexpr float kNever = -1.0f;
// Along the road (+x), and 60 degrees off it towards the ravine (-y).
const hkvVec3 kAlongTheRoad(-90.0f, 0.0f, 0.0f);
const hkvVec3 kTowardsTheRavine(-150.0f, 0.0f, 0.0f);

VantelPlayer* playerOf(VisBaseEntity_cl* buggy) {
  return buggy ? static_cast<VantelPlayer*>(
                     buggy->Components().GetComponentOfType(VantelPlayer::GetClassTypeId()))
               : nullptr;
}

class CoopRespawn : public LevelWorld {
protected:
  void SetUp() override {
    LevelWorld::SetUp();
    states.setState(VantelStates::Multiplayer);
    sectorsRead();
    manager.addAutoResetKey(0.0f, -25.0f, 3.0f, kPenalty);
  }

  // How a buggy moves: at kSpeed along its heading, and once it is off the
  // road (the ravine lies beside it) down. At its time a player's first
  // buggy turns towards the ravine and drives over the edge; a buggy put
  // back drives on the way it was put, and falls where there is no road.
  struct Car {
    VantelBaseEntity* buggy = nullptr;
    bool turned = false;
    bool falling = false;
    float fallSpeed = 0.0f;
  };
  static bool overTheRoad(const hkvVec3& p) { return p.y >= 0.0f && p.y <= 10.0f && p.z >= kRoadZ - 0.01f; }

  // One frame: the buggies move, the physics step's players, the progress,
  // the game tick and the removals.
  void frame(float time) {
    for (int p = 0; p < 2; ++p) {
      VantelBaseEntity* buggy = manager.getPlayerEntity(static_cast<PlayerNumber::Enum>(p));
      if (!buggy)
        continue;
      Car& car = cars[p];
      if (buggy != car.buggy) {
        car = Car{buggy};
        ++buggiesSeen[p];
      }
      if (buggiesSeen[p] == 1 && !car.turned && turnAt[p] >= 0.0f && time >= turnAt[p]) {
        buggy->SetOrientation(kTowardsTheRavine);
        car.turned = true;
      }
      hkvVec3 at = buggy->GetPosition();
      car.falling = car.falling || !overTheRoad(at);
      const hkvVec3 heading = buggy->GetRotationMatrix().getColumn(1);
      at.x += heading.x * kSpeed * kStep;
      at.y += heading.y * kSpeed * kStep;
      if (car.falling) {
        car.fallSpeed += 9.81f * kStep;
        at.z -= car.fallSpeed * kStep;
      } else {
        at.z = std::max(kRoadZ, at.z - 5.0f * kStep); // a buggy put back drops onto the road
      }
      buggy->SetPosition(at);
    }
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback);
    float progress = 0.0f;
    for (PlayerNumber::Enum p : {P1, P2}) {
      const PlayerLevelState& s = manager.getPlayerLevelState(p);
      if (manager.getPlayerEntity(p) && s.isOnTrack)
        progress = std::max(progress, s.trackProgress);
    }
    manager.setProgress(progress, std::max(progress, manager.getMaximumProgress()));
    manager.tick(kStep);
    settle();
  }

  std::vector<std::string> putBack() const {
    std::vector<std::string> out;
    for (const std::string& m : capture.messages)
      if (m.find("put back") != std::string::npos)
        out.push_back(m);
    return out;
  }

  Car cars[2];
  int buggiesSeen[2] = {0, 0};
  float turnAt[2] = {kNever, kNever};
};
} // namespace

// The orders of two falls. Both buggies drive in the middle of the road;
// each turns off it at its player's time and leaves it 0.3 s later. A
// buggy is below the death height 2.3 s after it left the road, and put
// back one second after that: player 1, turning at 1 s, at 4.6 s. One row
// has player 2 killed before player 1 falls.
TEST_F(CoopRespawn, EveryFallenBuggyComesBackWhateverTheOrderOfTheFalls) {
  struct Case {
    const char* name;
    float turn1, turn2;
    bool secondDiesFirst;
    std::vector<std::string> putBack;
  };
  const std::vector<std::string> firstOnTheTrack = {"player 1 put back on the track",
                                                    "player 2 put back beside player 1"};
  const Case cases[] = {
      {"one falls", 1.0f, kNever, false, {"player 1 put back beside player 2"}},
      {"both together",
       1.0f,
       1.0f,
       false,
       {"player 1 put back on the track", "player 2 put back on the track"}},
      // Player 2 lies below the death height when player 1 comes back.
      {"within 0.1 s", 1.0f, 1.1f, false, firstOnTheTrack},
      {"within 0.1 s, player 2 first",
       1.1f,
       1.0f,
       false,
       {"player 2 put back on the track", "player 1 put back beside player 2"}},
      {"within 1 s", 1.0f, 1.8f, false, firstOnTheTrack},
      // Player 2 is in the air over the ravine then.
      {"within 3 s", 1.0f, 4.0f, false, firstOnTheTrack},
      // Player 2 is heading off the road's edge as player 1 is put back.
      {"one while the other is being put back", 1.0f, 4.5f, false, firstOnTheTrack},
      // Player 2 turns off after player 1 is back beside it.
      {"one after the other is back",
       1.0f,
       5.5f,
       false,
       {"player 1 put back beside player 2", "player 2 put back beside player 1"}},
      {"one while the other is dead", 1.0f, kNever, true, {"player 1 put back on the track"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vision::DeInitWorld();
    settle();
    manager.resetLevelstates();
    capture.clear();
    cars[0] = cars[1] = Car{};
    buggiesSeen[0] = buggiesSeen[1] = 0;
    turnAt[0] = c.turn1;
    turnAt[1] = c.turn2;
    ASSERT_NE(manager.spawnPlayerBuggy(hkvVec3(20, 5, kRoadZ), kAlongTheRoad, P1, true, false), nullptr);
    VantelBaseEntity* second =
        manager.spawnPlayerBuggy(hkvVec3(20, 5, kRoadZ), kAlongTheRoad, P2, true, false);
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 600; ++i) {
      const float time = static_cast<float>(i) * kStep;
      if (c.secondDiesFirst && i == 30)
        VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
            second->getCompoundInterface())
            ->callOnDie(DamageType::Shot, 0);
      frame(time);
    }
    EXPECT_EQ(putBack(), c.putBack);
    for (PlayerNumber::Enum p : {P1, P2}) {
      SCOPED_TRACE(testing::Message() << "player " << p + 1);
      const bool killed = p == P2 && c.secondDiesFirst;
      EXPECT_EQ(manager.getPlayerLevelState(p).isDead, killed);
      VantelBaseEntity* buggy = manager.getPlayerEntity(p);
      if (killed) {
        EXPECT_EQ(buggy, nullptr);
        continue;
      }
      // Back on the road, driving, with the one fall's penalty.
      if (!buggy || !playerOf(buggy)) {
        ADD_FAILURE() << "no buggy";
        continue;
      }
      EXPECT_TRUE(playerOf(buggy)->isAlive());
      EXPECT_FALSE(playerOf(buggy)->isTemporarilyDead());
      EXPECT_TRUE(overTheRoad(buggy->GetPosition()))
          << buggy->GetPosition().y << " " << buggy->GetPosition().z;
      const bool fell = (p == P1 ? c.turn1 : c.turn2) != kNever;
      VantelDamageInfoProperty* info = nullptr;
      EXPECT_TRUE(VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), info));
      EXPECT_FLOAT_EQ(info ? info->damage : -1.0f, fell ? kPenalty : 0.0f);
    }
    EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::NoPlayer);
    EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
  }
}

// A buggy that cannot be spawned when its player's second is up (its prefab
// is gone for a moment): the player waits, says so, and comes back at the
// next try once the buggy can be made again.
TEST_F(CoopRespawn, APlayerWhoseBuggyCannotBeMadeYetWaitsAndComesBackLater) {
  ASSERT_NE(manager.spawnPlayerBuggy(hkvVec3(20, 5, kRoadZ), kAlongTheRoad, P1, true, false), nullptr);
  ASSERT_NE(manager.spawnPlayerBuggy(hkvVec3(20, 5, kRoadZ), kAlongTheRoad, P2, true, false), nullptr);
  turnAt[0] = 0.5f;
  const std::string prefab = data.file("prefabs/buggy/buggy.vprefab");
  std::filesystem::rename(prefab, prefab + ".away");
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  int frames = 0;
  for (; frames < 600 && !capture.saw("player 1 cannot be put back yet"); ++frames)
    frame(static_cast<float>(frames) * kStep);
  ASSERT_TRUE(capture.saw("player 1 cannot be put back yet: no buggy could be spawned; trying again in 1 s"));
  EXPECT_EQ(manager.getPlayerEntity(P1), nullptr);
  EXPECT_EQ(manager.getPendingResetPlayer(), P1);
  EXPECT_FALSE(manager.getPlayerLevelState(P1).isDead);

  std::filesystem::rename(prefab + ".away", prefab);
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  for (int i = 0; i < 70; ++i)
    frame(static_cast<float>(frames + i) * kStep);
  VantelBaseEntity* buggy = manager.getPlayerEntity(P1);
  ASSERT_NE(buggy, nullptr);
  EXPECT_FALSE(playerOf(buggy)->isTemporarilyDead());
  EXPECT_TRUE(overTheRoad(buggy->GetPosition()));
  EXPECT_EQ(putBack(), std::vector<std::string>{"player 1 put back beside player 2"});
  EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::NoPlayer);
}
} // namespace coop_respawn
