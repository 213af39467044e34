// Bodies float on a water plane: the push and drag grow with the square of
// the depth, and a boat settles where its weight is carried.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "vehicles/VantelHavokBuoyancy.h"

namespace {

class BuoyancyTest : public VehicleWorld {
protected:
  VantelHavokBuoyancy* floating(VantelBaseEntity* e, float upForce, float depth, float drag) {
    auto* b = new VantelHavokBuoyancy();
    b->mMaxUpForce = upForce;
    b->mDepthForMaxForce = depth;
    b->mMaxDragFactor = drag;
    EXPECT_EQ(e->AddComponent(b), 1);
    return b;
  }
};

} // namespace

TEST(BuoyancyAction, ForceByDepth) {
  struct Case {
    float depthForMax;
    float z;
    float vz;
    float expectedZ;
  };
  // Plane at 0, 40000 N at full depth, drag factor 500.
  const Case cases[] = {
      {0.5f, 0.5f, 0.0f, 0.0f},                      // above
      {0.5f, 0.0f, -3.0f, 0.0f},                     // exactly at the plane
      {0.5f, -0.25f, 0.0f, 10000.0f},                // half: a quarter
      {0.5f, -0.25f, -2.0f, 10000.0f + 250.0f},      // and a quarter of the drag
      {0.5f, -0.5f, 0.0f, 40000.0f},                 // full depth
      {0.5f, -3.0f, -2.0f, 40000.0f + 1000.0f},      // deeper: full values
      {0.0f, -3.0f, -2.0f, 0.0f},                    // no depth: never a force
      {0.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    VantelHavokBuoyancyAction action(nullptr, 0.0f, 40000.0f, 500.0f, c.depthForMax);
    const hkVector4 f = action.forceAt(c.z, hkVector4(1.0f, 0.0f, c.vz));
    EXPECT_NEAR(f.z, c.expectedZ, 0.01f) << "depth " << c.depthForMax << ", z " << c.z << ", vz " << c.vz;
    if (c.expectedZ == 0.0f)
      EXPECT_EQ(f.x, 0.0f);
  }
}

// A 1000 kg boat under gravity 40 on a 50000 N plane settles where s^2 x
// 50000 = 40000: 0.5 x sqrt(0.8) below the plane.
TEST_F(BuoyancyTest, ABoatSettlesAtItsHeight) {
  VantelBaseEntity* boat = entity(hkvVec3(0, 0, 9.6f));
  body(boat, hkvVec3(2, 4, 1), hkpMotion::MOTION_DYNAMIC, 1000.0f, CollisionLayer::EnemyVehicle);
  VantelHavokBuoyancy* b = floating(boat, 50000.0f, 0.5f, 500.0f);
  b->mWaterPlaneZPos = 10.0f;
  b->onStop();
  b->onStart();
  frame(900);
  hkpRigidBody* hk = boat->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody();
  EXPECT_NEAR(hk->getPosition().z, 10.0f - 0.5f * std::sqrt(0.8f), 0.01f);
  EXPECT_NEAR(hk->getLinearVelocity().z, 0.0f, 0.05f);
}

TEST_F(BuoyancyTest, OneActionPerBodyAndNeedsABody) {
  VantelBaseEntity* boat = entity(hkvVec3(0, 0, 0));
  VantelHavokRigidBody* rb = body(boat, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
  VantelHavokBuoyancy* b = floating(boat, 50000.0f, 0.5f, 500.0f);
  EXPECT_EQ(rb->GetHkRigidBody()->getNumActions(), 1);
  b->onStop();
  EXPECT_EQ(rb->GetHkRigidBody()->getNumActions(), 0);
  b->onStart();
  b->onStart();
  EXPECT_EQ(rb->GetHkRigidBody()->getNumActions(), 1);

  VString error;
  VSmartPtr<VantelHavokBuoyancy> other = new VantelHavokBuoyancy();
  EXPECT_FALSE(other->CanAttachToObject(entity(hkvVec3()), error));
  EXPECT_STREQ(error.AsChar(), "VantelHavokBuoyancy needs a VantelHavokRigidBody on the same VantelBaseEntity");
}
