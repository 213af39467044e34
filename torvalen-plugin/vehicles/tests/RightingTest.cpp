// A buggy that lies tipped over rights itself: laid on its side or its roof
// on flat ground (also with a wall beside it) it is back on its wheels
// within a few seconds and stays there; driving and jumping are left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "players/VantelInputProperty.h"

namespace {

constexpr float Pi = 3.14159265f;

class Righting : public VehicleWorld {
protected:
  // The buggy of the prefab, with its keep-upright force.
  Buggy uprightBuggy(const hkvVec3& at) {
    Buggy b = buggy(at);
    EXPECT_NE(b.vehicle(), nullptr);
    b.vehicle()->keepUprightForce = 60.0f;
    return b;
  }
  static float up(const Buggy& b) { return b.hk()->getRotation().rotate(hkVector4(0, 0, 1)).z; }
  // A fixed wall along y, its face towards the buggy at x = `face`.
  void wall(float face, bool onTheLeft) {
    const float centre = onTheLeft ? face - 1.0f : face + 1.0f;
    body(entity(hkvVec3(centre, 0.0f, 2.0f)), hkvVec3(2.0f, 40.0f, 4.0f), hkpMotion::MOTION_FIXED, 1.0f,
         CollisionLayer::All);
  }
};

} // namespace

// Laid down still, the buggy first lies there for a moment, then rolls
// back onto its wheels and stands: on either side, on its roof, and on its
// side with a wall against its wheels (it goes the long way round, over
// its roof) or against its roof.
TEST_F(Righting, ATippedBuggyIsBackOnItsWheels) {
  struct Case {
    const char* what;
    hkVector4 axis;
    float angle;
    float wallFace; // 0: no wall
    bool wallOnTheLeft;
  };
  const Case cases[] = {
      {"on its left side", hkVector4(0, 1, 0), -Pi / 2, 0.0f, false},
      {"on its right side", hkVector4(0, 1, 0), Pi / 2, 0.0f, false},
      {"on its roof", hkVector4(0, 1, 0), Pi, 0.0f, false},
      {"on its left side, its wheels against a wall", hkVector4(0, 1, 0), -Pi / 2, -0.32f, true},
      {"on its left side, its roof against a wall", hkVector4(0, 1, 0), -Pi / 2, 0.32f, false},
  };
  // Within five seconds of being laid down.
  constexpr int Budget = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ground();
    if (c.wallFace != 0.0f)
      wall(c.wallFace, c.wallOnTheLeft);
    // Lying with its 1.6 m wide side or its roof on the ground.
    const float height = std::fabs(std::sin(c.angle)) > 0.5f ? 0.82f : 0.32f;
    Buggy b = uprightBuggy(hkvVec3(0, 0, height));
    b.hk()->setPositionAndRotation(hkVector4(0, 0, height), hkQuaternion(c.axis, c.angle));
    frame(30);
    ASSERT_LT(up(b), 0.5f) << "it did not land tipped";
    // Lying still for a moment it is left alone.
    EXPECT_EQ(b.vehicle()->rightings, 0);
    int frames = 30;
    while (frames < Budget && up(b) < 0.95f) {
      frame();
      ++frames;
    }
    EXPECT_LT(frames, Budget) << "still tipped, up " << up(b);
    EXPECT_GE(b.vehicle()->rightings, 1);
    // It stays on its wheels and comes to rest near where it lay.
    frame(120);
    EXPECT_GT(up(b), 0.95f);
    EXPECT_LT(b.hk()->getLinearVelocity().length3(), 0.5f);
    const hkVector4 at = b.hk()->getPosition();
    EXPECT_LT(std::hypot(at.x, at.y), 4.0f);
    EXPECT_EQ(b.vehicle()->rightingSeconds, 0.0f);
  }
}

// Over a ramp at speed the buggy flies and lands on its wheels as before:
// the righting push never starts.
TEST_F(Righting, AJumpIsLeftAlone) {
  ground(600.0f);
  // A kicker 10 m long rising 1.5 m, across the road 40 m ahead.
  VantelHavokRigidBody* ramp = body(entity(hkvVec3(0.0f, 45.0f, 0.2f)), hkvVec3(20.0f, 10.2f, 1.0f),
                                    hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::All);
  ramp->GetHkRigidBody()->setPositionAndRotation(hkVector4(0.0f, 45.0f, 0.2f),
                                                 hkQuaternion(hkVector4(1, 0, 0), std::atan(0.15f)));
  Buggy b = uprightBuggy(hkvVec3(0, 0, 0.8f));
  frame(30);
  auto* input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(
      b.chassisEntity->getCompoundInterface());
  float highest = 0.0f;
  int airborneFrames = 0;
  for (int i = 0; i < 360; ++i) {
    input->throttle = 1.0f;
    frame();
    highest = std::max(highest, b.hk()->getPosition().z);
    if (b.vehicle()->airborne)
      ++airborneFrames;
  }
  EXPECT_GT(b.hk()->getPosition().y, 100.0f) << "it did not get past the ramp";
  EXPECT_GT(highest, 2.0f) << "it did not fly";
  EXPECT_GT(airborneFrames, 10);
  EXPECT_GT(up(b), 0.95f);
  EXPECT_EQ(b.vehicle()->rightings, 0);
}
