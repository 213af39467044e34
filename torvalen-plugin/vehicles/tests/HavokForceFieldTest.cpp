// Force fields push what stays in their trigger box along one direction,
// with the same push per second whatever the frame rate.
#include <gtest/gtest.h>

#include "VehicleWorld.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTriggerBox.h"
#include "vehicles/VantelHavokForceField.h"

namespace {

// A 20 x 10 x 5 m wind box at the origin; bodies float in it without gravity.
class HavokForceFieldTest : public VehicleWorld {
protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    zone = entity(hkvVec3(0, 0, 0));
    ASSERT_EQ(zone->AddComponent(new VantelTriggerBox()), 1);
    field = new VantelHavokForceField();
    ASSERT_EQ(zone->AddComponent(field), 1);
  }
  hkpRigidBody* floater(const hkvVec3& at, float mass) {
    VantelHavokRigidBody* rb =
        body(entity(at), hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, mass, CollisionLayer::PlayerVehicle);
    rb->GetHkRigidBody()->setGravityFactor(0.0f);
    return rb->GetHkRigidBody();
  }
  // A body the box has seen enter: from now on it stays.
  hkpRigidBody* inside(const hkvVec3& at, float mass) {
    hkpRigidBody* b = floater(at, mass);
    frame();
    tick(1.0f / 60.0f);
    EXPECT_EQ(velocityOf(b), hkvVec3(0, 0, 0)) << "entering is not staying";
    return b;
  }
  // One game frame of `dt` seconds: the box reports who stays, the field pushes.
  void tick(float dt) {
    Vision::GetTimer()->SetTimeDifference(dt);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
  }
  static hkvVec3 velocityOf(const hkpRigidBody* b) {
    const hkVector4 v = b->getLinearVelocity();
    return hkvVec3(v.x, v.y, v.z);
  }

  VantelBaseEntity* zone = nullptr;
  VantelHavokForceField* field = nullptr;
};

} // namespace

// The defaults push 1000 x 1000 / 60 N for the frame's time; with a norm
// mass the force grows with the body's mass.
TEST_F(HavokForceFieldTest, ForceByMass) {
  struct Case {
    float normMass;
    float mass;
    float force; // newtons
  };
  const Case cases[] = {
      {-1.0f, 100.0f, 1000.0f * 1000.0f / 60.0f},
      {-1.0f, 1000.0f, 1000.0f * 1000.0f / 60.0f},
      {500.0f, 1000.0f, 2.0f * 1000.0f * 1000.0f / 60.0f},
      {500.0f, 250.0f, 0.5f * 1000.0f * 1000.0f / 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "norm mass " << c.normMass << ", mass " << c.mass);
    field->mNormMass = c.normMass;
    EXPECT_NEAR(field->forceFor(c.mass).y, c.force, 0.5f);
    hkpRigidBody* b = inside(hkvVec3(0, 0, 0), c.mass);
    tick(1.0f / 60.0f);
    EXPECT_NEAR(velocityOf(b).y, c.force / 60.0f / c.mass, 1e-3f);
    EXPECT_NEAR(velocityOf(b).x, 0.0f, 1e-5f);
    b->setPosition(hkVector4(500, 0, 0)); // out of the way of the next case
    frame();
    tick(1.0f / 60.0f);
  }
}

// The frame time counts once: two frames of 1/120 s push as much as one of
// 1/60 s.
TEST_F(HavokForceFieldTest, SamePushPerSecondAtAnyFrameRate) {
  hkpRigidBody* b = inside(hkvVec3(0, 0, 0), 1000.0f);
  tick(1.0f / 120.0f);
  tick(1.0f / 120.0f);
  const float twoHalfFrames = velocityOf(b).y;
  b->setLinearVelocity(hkVector4(0, 0, 0));
  tick(1.0f / 60.0f);
  EXPECT_NEAR(velocityOf(b).y, twoHalfFrames, 1e-4f);
  EXPECT_GT(twoHalfFrames, 0.0f);
}

// The direction is normalised at start; a zero one pushes nothing; entities
// without a rigid body are ignored.
TEST_F(HavokForceFieldTest, DirectionsAndOddGuests) {
  field->mDirection = hkvVec3(0, 0, 5);
  field->onStop();
  field->onStart();
  EXPECT_EQ(field->mDirection, hkvVec3(0, 0, 1));

  entity(hkvVec3(1, 0, 0)); // no body: nothing to push, nothing breaks
  hkpRigidBody* b = inside(hkvVec3(0, 0, 0), 100.0f);
  tick(1.0f / 60.0f);
  EXPECT_GT(velocityOf(b).z, 0.0f);

  b->setLinearVelocity(hkVector4(0, 0, 0));
  field->mDirection = hkvVec3(0, 0, 0);
  field->onStop();
  field->onStart();
  EXPECT_EQ(field->mDirection, hkvVec3(0, 0, 0));
  tick(1.0f / 60.0f);
  EXPECT_EQ(velocityOf(b), hkvVec3(0, 0, 0));
}
