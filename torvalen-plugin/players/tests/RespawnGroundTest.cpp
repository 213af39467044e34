// Where a fallen player comes back: a respawn over a hole in the road (a
// jump's gap) would fall again at once, so it moves along the track to the
// first road after the hole. A straight 200 m road along +y, 10 m wide: road
// from 0 to 100 m and from 110 to 150 m, nothing beyond; in the gap a pit
// whose floor lies 12 m below the road (above the death height) and whose
// far side is a slope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "VehicleWorld.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"

namespace {
class RespawnGround : public VehicleWorld {
protected:
  static constexpr float Length = 200.0f;

  void SetUp() override {
    VehicleWorld::SetUp();
    VantelSectorMapper::sGlobalManager = &mapper;
    mapper.appendSector(hkvVec2(-5, 0), hkvVec2(-5, Length), hkvVec2(5, Length), hkvVec2(5, 0));
    VantelPlayerManager::sGlobalManager = &players;
    road(0.0f, 100.0f);
    road(110.0f, 150.0f);
    // The pit's floor and its far side (level geometry), and a wreck in the
    // pit: none of them is road.
    pitFloor = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(pitFloor->SetMeshFile("#box 10 10 1"));
    pitFloor->SetPosition(hkvVec3(0.0f, 105.0f, -12.5f));
    Vision::Game.registerSceneObject(pitFloor);
    pitSide = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(pitSide->SetMeshFile("#box 10 3 1"));
    pitSide->SetPosition(hkvVec3(0.0f, 108.5f, -4.0f));
    pitSide->SetOrientation(hkvVec3(0.0f, 0.0f, 45.0f));
    Vision::Game.registerSceneObject(pitSide);
    body(entity(hkvVec3(0.0f, 105.0f, -10.0f)), hkvVec3(4.0f, 4.0f, 2.0f), hkpMotion::MOTION_FIXED, 1.0f,
         CollisionLayer::All);
    frame();
  }
  void TearDown() override {
    for (auto& r : roads)
      r = nullptr;
    pitFloor = nullptr;
    pitSide = nullptr;
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VehicleWorld::TearDown();
  }
  // Level geometry whose top is the road, from `from` to `to` metres.
  void road(float from, float to) {
    VisStaticMeshInstance_cl* r = new VisStaticMeshInstance_cl();
    char mesh[64];
    std::snprintf(mesh, sizeof mesh, "#box 10 %g 1", static_cast<double>(to - from));
    ASSERT_TRUE(r->SetMeshFile(mesh));
    r->SetPosition(hkvVec3(0.0f, 0.5f * (from + to), -0.5f));
    Vision::Game.registerSceneObject(r);
    roads[count++] = r;
  }
  static float at(float metres) { return metres / Length; }

  VMessageCapture capture{true};
  VantelSectorMapper mapper;
  VantelPlayerManager players;
  VSmartPtr<VisStaticMeshInstance_cl> roads[2];
  VSmartPtr<VisStaticMeshInstance_cl> pitFloor, pitSide;
  int count = 0;
};
} // namespace

TEST_F(RespawnGround, ARespawnOverAHoleComesDownOnTheRoadAfterIt) {
  ASSERT_EQ(players.getDeathHeight(), -25.0f);
  struct Case {
    float metres;   // where the respawn was asked for
    float height;   // dropped from
    float expected; // metres where it comes down
  };
  const Case cases[] = {
      {50.0f, 3.0f, 50.0f},   // on the road
      {96.5f, 3.0f, 96.5f},   // road under the whole buggy up to the gap
      {98.5f, 3.0f, 112.5f},  // half over the gap: past it, on the road under the whole buggy
      {101.5f, 3.0f, 112.5f}, // over the gap
      {108.5f, 3.0f, 112.5f}, // over the pit's sloping side
      {111.5f, 3.0f, 112.5f}, // just after the gap: its tail would hang over it
      {101.5f, -30.0f, 101.5f}, // below the death height nothing is looked for
      {145.0f, 3.0f, 145.0f},   // near the end of the road
      {160.0f, 3.0f, 160.0f},   // no road within reach: it stays
  };
  for (const Case& c : cases) {
    const float progress = players.groundedResetProgress(at(c.metres), 0.5f, c.height);
    EXPECT_NEAR(progress * Length, c.expected, 0.01f) << "asked at " << c.metres << " m from " << c.height;
  }
  EXPECT_TRUE(capture.sawMessage("respawn moved 11 m along the track"));
  // Without a sector map the respawn stays where it was asked for.
  VantelSectorMapper::sGlobalManager = nullptr;
  EXPECT_FLOAT_EQ(players.groundedResetProgress(at(104.0f), 0.5f, 3.0f), at(104.0f));
}
