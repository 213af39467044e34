// Where a fallen player comes back: on road a buggy drives off from rest.
// Over a hole in the road (a jump's gap) it would fall again at once; on a
// kicker's ramp, across its lip or below a steep climb it rolls back and
// stands; short of a gap it crawls over the lip and drops in. So the
// respawn moves along the track to the first place it drives on from.
//
// A straight road along +y, 10 m wide, 300 m of track:
//   0-60     level, then a kicker from 48.4 m up to its lip at 60 m, 1.8 m
//            high (rising as the track builder's kickers do);
//   60-66    the jump's gap: a pit whose floor lies 12 m below the road
//            (above the death height), its far side a slope, a wreck in it;
//   66-130   level, then a kicker without a gap from 120 m, 2.5 m high,
//            whose lip at 130 m drops back onto the road;
//   130-250  level, then a climb from 180 m to 190 m rising 3 m, level
//            again on top;
//   250-300  no road.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VehicleWorld.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"

namespace {
class RespawnGround : public VehicleWorld {
protected:
  static constexpr float Length = 300.0f;
  static constexpr float Lip = 60.0f, Far = 66.0f;

  void SetUp() override {
    VehicleWorld::SetUp();
    VantelSectorMapper::sGlobalManager = &mapper;
    mapper.appendSector(hkvVec2(-5, 0), hkvVec2(-5, Length), hkvVec2(5, Length), hkvVec2(5, 0));
    VantelPlayerManager::sGlobalManager = &players;
    VantelStateMachine::sGlobalManager = &states;
    road(0.0f, Lip, [](float y) { return kicker(y, 48.4f, Lip, 1.8f); });
    road(Far, 130.0f, [](float y) { return kicker(y, 120.0f, 130.0f, 2.5f); });
    road(130.0f, 250.0f, [](float y) { return 0.3f * std::clamp(y - 180.0f, 0.0f, 10.0f); });
    // The pit's floor and its far side (level geometry), and a wreck in the
    // pit: none of them is road.
    pitFloor = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(pitFloor->SetMeshFile("#box 10 6 1"));
    pitFloor->SetPosition(hkvVec3(0.0f, 0.5f * (Lip + Far), -12.5f));
    Vision::Game.registerSceneObject(pitFloor);
    pitSide = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(pitSide->SetMeshFile("#box 10 3 1"));
    pitSide->SetPosition(hkvVec3(0.0f, Far - 1.5f, -4.0f));
    pitSide->SetOrientation(hkvVec3(0.0f, 0.0f, 45.0f));
    Vision::Game.registerSceneObject(pitSide);
    body(entity(hkvVec3(0.0f, 0.5f * (Lip + Far), -10.0f)), hkvVec3(4.0f, 4.0f, 2.0f),
         hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::All);
    frame();
  }
  void TearDown() override {
    for (auto& r : roads) {
      Vision::Game.unregisterSceneObject(r);
      r = nullptr;
    }
    pitFloor = nullptr;
    pitSide = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VehicleWorld::TearDown();
  }
  // A kicker's height over the road at `y`, from `from` up to its lip at
  // `lip`, `height` high there.
  static float kicker(float y, float from, float lip, float height) {
    return y <= from ? 0.0f : height * std::pow(std::min((y - from) / (lip - from), 1.0f), 1.6f);
  }
  // Level geometry whose top is the road from `from` to `to` metres, at the
  // height `z(y)`, every half metre.
  template <typename Height> void road(float from, float to, Height z) {
    std::vector<hkvVec3> positions;
    std::vector<std::uint32_t> indices;
    for (float y = from;; y = std::min(y + 0.5f, to)) {
      const auto at = static_cast<std::uint32_t>(positions.size());
      positions.emplace_back(-5.0f, y, z(y));
      positions.emplace_back(5.0f, y, z(y));
      if (at > 0)
        indices.insert(indices.end(), {at - 2, at - 1, at + 1, at - 2, at + 1, at});
      if (y >= to)
        break;
    }
    VSmartPtr<VBaseMesh> mesh = new VBaseMesh();
    ASSERT_TRUE(mesh->SetData(std::move(positions), {}, {}, std::move(indices)));
    VisStaticMeshInstance_cl* r = new VisStaticMeshInstance_cl();
    r->SetMesh(mesh);
    Vision::Game.registerSceneObject(r);
    roads.push_back(r);
  }
  static float at(float metres) { return metres / Length; }

  VMessageCapture capture{true};
  VantelStateMachine states;
  VantelSectorMapper mapper;
  VantelPlayerManager players;
  std::vector<VSmartPtr<VisStaticMeshInstance_cl>> roads;
  VSmartPtr<VisStaticMeshInstance_cl> pitFloor, pitSide;
};
} // namespace

TEST_F(RespawnGround, ARespawnComesDownWhereTheBuggyDrivesOn) {
  ASSERT_EQ(players.getDeathHeight(), -25.0f);
  struct Case {
    float metres;   // where the respawn was asked for
    float height;   // dropped from
    float expected; // metres where it comes down
  };
  const Case cases[] = {
      {10.0f, 6.0f, 10.0f},   // on the road, the gap's lip 50 m ahead
      {35.0f, 6.0f, 35.0f},   // 25 m before the lip: room to gather speed
      {45.0f, 6.0f, 68.0f},   // 15 m before it: it would drop into the gap
      {47.0f, 6.0f, 68.0f},   // 1.4 m before the kicker
      {50.5f, 6.0f, 68.5f},   // the kicker's first metres, which climb gently
      {56.5f, 6.0f, 68.5f},   // its ramp
      {58.5f, 6.0f, 68.5f},   // half over the gap
      {61.5f, 6.0f, 68.5f},   // over the gap
      {64.5f, 6.0f, 68.5f},   // over the pit's sloping side
      {67.5f, 6.0f, 68.5f},   // just after the gap: its tail would hang over it
      {61.5f, -30.0f, 61.5f}, // below the death height nothing is looked for
      {110.0f, 6.0f, 110.0f}, // before a kicker without a gap: it drives over its lip
      {125.0f, 6.0f, 132.0f}, // on that kicker's ramp
      {129.5f, 6.0f, 132.5f}, // across its lip
      {160.0f, 6.0f, 160.0f}, // the climb 20 m ahead
      {179.0f, 6.0f, 188.0f}, // the climb 1 m ahead: steeper than a buggy drives off from rest
      {245.0f, 6.0f, 245.0f}, // near the end of the road
      {260.0f, 6.0f, 260.0f}, // no road within reach: it stays
  };
  for (const Case& c : cases) {
    const float progress = players.groundedResetProgress(at(c.metres), 0.5f, c.height);
    EXPECT_NEAR(progress * Length, c.expected, 0.01f) << "asked at " << c.metres << " m from " << c.height;
  }
  EXPECT_TRUE(capture.sawMessage("respawn moved 18 m along the track: short of the"));
  EXPECT_TRUE(capture.sawMessage("respawn moved 7 m along the track: no road to set a buggy down on"));
  // Without a sector map the respawn stays where it was asked for.
  VantelSectorMapper::sGlobalManager = nullptr;
  EXPECT_FLOAT_EQ(players.groundedResetProgress(at(61.5f), 0.5f, 6.0f), at(61.5f));
}

// Two players side by side are put back together, both past the gap.
TEST_F(RespawnGround, TwoPlayersShortOfAGapAreBothPutBackPastIt) {
  states.resetStates(VantelGlobalStates({VantelStates::InGame, VantelStates::Multiplayer}));
  const VantelPlayerManager::PutBackPlace place = players.putBackPlace(at(50.5f), 6.0f);
  EXPECT_NEAR(place.progress * Length, 68.5f, 0.01f);
  for (const hkvVec3& p : place.places)
    EXPECT_GT(p.y, Far + VantelPlayerManager::RespawnRoadBehind) << p.x;
  EXPECT_NEAR(place.places[0].x, -1.0f, 0.01f);
  EXPECT_NEAR(place.places[1].x, 1.0f, 0.01f);
}
