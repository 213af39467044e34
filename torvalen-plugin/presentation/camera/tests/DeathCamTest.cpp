// The death camera: which side plays on a death, the ride over the wreck and
// the hand-over to the death menu's state.
#include <gtest/gtest.h>

#include "CameraWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "presentation/camera/VantelDeathCam.h"

namespace {
class DeathCamTest : public CameraWorld {
protected:
  // A resting buggy at `lateral` across the straight track, 50 m along it,
  // turned by `yaw` (0 drives with the track), with a death camera on each
  // side (left at x -7, right at x +7, 4 m behind and 3 m up), each riding
  // for 2 s and opening the menu 2 s later. It has the buggy's body mesh,
  // whose box the engine's traces see like any other entity's.
  void buggyAt(float lateral, float yaw = 0.0f) {
    ground();
    const float x = -kTrackWidth * 0.5f + lateral * kTrackWidth;
    wreck = entity(hkvVec3(x, 50.0f, 0.3f));
    EXPECT_TRUE(wreck->SetMeshFile("#box 1.5 2.7 0.5"));
    wreck->SetOrientation(yaw, 0.0f, 0.0f);
    rigidBody = body(wreck, hkvVec3(1.6f, 2.8f, 0.6f), hkpMotion::MOTION_DYNAMIC, 1000.0f,
                     CollisionLayer::PlayerVehicle);
    for (int side : {0, 1}) {
      const float sideX = side == 0 ? -7.0f : 7.0f;
      VantelBaseEntity* place = entity(wreck->GetPosition(), wreck);
      place->SetLocalPosition(hkvVec3(sideX, -4.0f, 3.0f));
      cams[side] = new VantelDeathCam();
      cams[side]->mSide = side;
      // Times that half-second ticks add up to exactly.
      cams[side]->mTime = 2.0f;
      cams[side]->mTimeUntilMenu = 2.0f;
      EXPECT_EQ(place->AddComponent(cams[side]), 1);
    }
  }
  void die(int dieType = 1) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
        wreck->getCompoundInterface())
        ->callOnDie(dieType, 2);
  }
  // Game ticks of `dt` seconds for both cameras.
  void ticks(int count, float dt) {
    for (int i = 0; i < count; ++i)
      for (VantelDeathCam* cam : cams)
        cam->step(dt);
  }
  bool isSet(VantelStates::Enum state) const { return states.isStateSet(state); }
  static hkvVec3 positionOf(VantelDeathCam* cam) {
    return static_cast<VisObject3D_cl*>(cam->GetOwner())->GetPosition();
  }

  VantelBaseEntity* wreck = nullptr;
  VantelHavokRigidBody* rigidBody = nullptr;
  VantelDeathCam* cams[2] = {nullptr, nullptr};
};
} // namespace

TEST_F(DeathCamTest, TheCameraOnTheInnerSidePlays) {
  struct Case {
    const char* name;
    float lateral, yaw;
    int dieType;
    bool multiplayer, otherDead;
    bool left, right, state;
  };
  const Case cases[] = {
      {"left half, with the track", 0.3f, 0.0f, 1, false, false, false, true, true},
      {"left half, against the track", 0.3f, 180.0f, 1, false, false, true, false, true},
      {"right half, with the track", 0.7f, 0.0f, 0, false, false, true, false, true},
      {"the middle counts as the right half", 0.5f, 0.0f, 2, false, false, true, false, true},
      {"off the track", 1.8f, 0.0f, 1, false, false, false, true, true},
      {"a fall is no death for the camera", 0.3f, 0.0f, 4, false, false, false, false, false},
      {"the first of two players", 0.3f, 0.0f, 1, true, false, false, false, false},
      {"the second of two players", 0.3f, 0.0f, 1, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.resetStates(c.multiplayer ? VantelGlobalStates({VantelStates::InGame, VantelStates::Multiplayer})
                                     : VantelGlobalStates({VantelStates::InGame}));
    PlayerLevelState other;
    other.isDead = c.otherDead;
    players.setPlayerLevelState(PlayerNumber::Player2, other);
    buggyAt(c.lateral, c.yaw);
    die(c.dieType);
    EXPECT_EQ(cams[0]->isPlaying(), c.left);
    EXPECT_EQ(cams[1]->isPlaying(), c.right);
    EXPECT_EQ(isSet(VantelStates::DeathCamPlaying), c.state);
    Vision::DeInitWorld();
  }
}

TEST_F(DeathCamTest, TheRideGlidesTowardsTheWreckAndThenOpensTheMenu) {
  states.resetStates(VantelGlobalStates({VantelStates::InGame}));
  cameras().activateCamera(CameraType::FollowTarget);
  buggyAt(0.3f);
  VantelDeathCam* cam = cams[1];
  const hkvVec3 start = positionOf(cam);
  const hkvVec3 target = wreck->GetPosition();
  die();
  ASSERT_TRUE(cam->isPlaying());
  ticks(3, 0.5f); // waiting 2 s
  EXPECT_FALSE(cam->hasDetached());
  ticks(1, 0.5f); // the wait is over, the wreck rests: off it goes
  ASSERT_TRUE(cam->hasDetached());
  EXPECT_EQ(static_cast<VisObject3D_cl*>(cam->GetOwner())->GetParent(), nullptr);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::Fixed);
  ASSERT_NE(cam->getCamera(), nullptr);
  EXPECT_EQ(cameras().getFixedCamera().getCurrentCamera(), cam->getCamera());
  EXPECT_TRUE(static_cast<VisObject3D_cl*>(cam->GetOwner())
                  ->GetDirection()
                  .isEqual((target - start).getNormalized(), 1e-4f));
  // The ride: 2 s to half the way.
  ticks(3, 0.5f);
  EXPECT_TRUE(positionOf(cam).isEqual(start + (target - start) * 0.5f, 1e-3f));
  EXPECT_FALSE(isSet(VantelStates::PlayerDead));
  // 2 s after the ride the menu (the ride's blend reports its end one tick
  // after reaching it).
  ticks(4, 0.5f);
  EXPECT_FALSE(isSet(VantelStates::PlayerDead));
  ticks(1, 0.5f);
  EXPECT_TRUE(isSet(VantelStates::PlayerDead));
  EXPECT_FALSE(cam->isPlaying());
  // The camera stays on the wreck while the menu shows.
  frames(1);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(positionOf(cam), 1e-4f));
}

TEST_F(DeathCamTest, WithoutACloseUpTheViewStaysAndTheMenuFollowsTheRideTime) {
  states.resetStates(VantelGlobalStates({VantelStates::InGame}));
  cameras().activateCamera(CameraType::FollowTarget);
  buggyAt(0.3f);
  VantelDeathCam* cam = cams[1];
  cam->setCloseUpEnabled(false);
  die();
  ticks(4, 0.5f);
  const hkvVec3 at = positionOf(cam);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
  ticks(7, 0.5f); // the ride, its last tick and the menu delay, less one tick
  EXPECT_FALSE(isSet(VantelStates::PlayerDead));
  ticks(1, 0.5f);
  EXPECT_TRUE(isSet(VantelStates::PlayerDead));
  EXPECT_TRUE(positionOf(cam).isEqual(at, 1e-6f));
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
}

TEST_F(DeathCamTest, ASlidingOrHiddenWreckGetsNoRide) {
  struct Case {
    const char* name;
    bool sliding, wall;
    float untilMenu; // seconds after the wait
  };
  const Case cases[] = {{"still sliding", true, false, 3.5f}, {"behind a wall", false, true, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.resetStates(VantelGlobalStates({VantelStates::InGame}));
    cameras().activateCamera(CameraType::FollowTarget);
    buggyAt(0.3f);
    VantelDeathCam* cam = cams[1];
    if (c.sliding)
      rigidBody->SetLinearVelocity(hkvVec3(4.0f, 0.0f, 0.0f));
    if (c.wall) {
      // A wall the engine's traces see, between the camera and the wreck.
      VisBaseEntity_cl* wall =
          Vision::Game.CreateEntity("VisBaseEntity_cl", (positionOf(cam) + wreck->GetPosition()) * 0.5f);
      ASSERT_TRUE(wall->SetMeshFile("#box 1 20 20"));
      wall->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX);
    }
    die();
    ticks(4, 0.5f);
    for (float t = 0.5f; t < c.untilMenu; t += 0.5f) {
      EXPECT_FALSE(isSet(VantelStates::PlayerDead)) << t;
      ticks(1, 0.5f);
    }
    EXPECT_TRUE(isSet(VantelStates::PlayerDead));
    EXPECT_FALSE(cam->isPlaying());
    EXPECT_FALSE(cam->hasDetached());
    EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
    Vision::DeInitWorld();
  }
}
