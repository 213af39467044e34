// The game's buggy in a small world: chassis build and removal, the per-step
// update into the unit's records and the wheel poses, driving rules.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "players/VantelInputProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "vehicles/VantelChassisInfoProperty.h"

namespace {

class ChassisTest : public VehicleWorld {
protected:
  template <class T> T* record(const Buggy& b) {
    return VantelCompoundInterface::getOrCreateProperty<T>(b.chassisEntity->getCompoundInterface());
  }
  void drive(const Buggy& b, float throttle, float steering, int frames) {
    auto* input = record<VantelInputProperty>(b);
    for (int i = 0; i < frames; ++i) {
      input->throttle = throttle;
      input->steering = steering;
      frame();
    }
  }
  float kmh(const Buggy& b) { return record<VantelChassisInfoProperty>(b)->speed * 3.6f; }

  VMessageCapture capture;
};

} // namespace

TEST_F(ChassisTest, BuildsTheVehicleFromItsWheelChildren) {
  ground();
  Buggy b = buggy(hkvVec3(0, 0, 0.8f));
  ASSERT_NE(b.vehicle(), nullptr);
  EXPECT_EQ(b.chassis->getWheelCount(), 4);
  EXPECT_EQ(b.wheels[0]->getChassis(), b.chassis);
  EXPECT_EQ(b.vehicle()->getNumWheels(), 4);
  EXPECT_EQ(b.hk()->getMotionType(), hkpMotion::MOTION_BOX_INERTIA);
  EXPECT_FALSE(b.hk()->isDeactivationEnabled());
  EXPECT_NEAR(b.hk()->getMaxLinearVelocity(), 400.0f / 3.6f, 1e-3f);
  EXPECT_EQ(world()->getNumPhantoms(), 1);
  EXPECT_EQ(b.vehicle()->m_steering.m_doesWheelSteer, (std::vector<bool>{true, true, false, false}));
  EXPECT_NEAR(b.vehicle()->m_suspension.m_wheelParams[1].m_hardpoint.x, 0.8f, 1e-5f);
  EXPECT_NEAR(b.vehicle()->m_data.m_wheelParams[0].m_maxFriction, 3.0f, 1e-5f);

  // A second init warns and keeps the vehicle.
  VantelhkpVehicleInstance* first = b.vehicle();
  b.chassis->init();
  EXPECT_EQ(b.vehicle(), first);
  EXPECT_TRUE(VMessageCapture::contains(capture.warnings, "bereits initalisiert"));

  // It settles on its springs and stands still.
  frame(120);
  EXPECT_EQ(record<VantelChassisInfoProperty>(b)->airborne, 0);
  EXPECT_NEAR(kmh(b), 0.0f, 0.5f);
}

TEST_F(ChassisTest, WithoutWheelsThereIsNoVehicle) {
  ground();
  Buggy b = buggy(hkvVec3(0, 0, 0.8f), false);
  EXPECT_EQ(b.vehicle(), nullptr);
  EXPECT_TRUE(VMessageCapture::contains(capture.warnings, "keine Räder"));
  record<VantelInputProperty>(b)->throttle = 1.0f;
  frame(30);
  EXPECT_EQ(record<VantelChassisInfoProperty>(b)->speed, 0.0f);
}

TEST_F(ChassisTest, DrivesTurnsAndHoldsItsTopSpeed) {
  ground(3000.0f);
  Buggy b = buggy(hkvVec3(0, 0, 0.8f));
  frame(30);
  drive(b, 1.0f, 0.0f, 120);
  EXPECT_GT(kmh(b), 50.0f);
  EXPECT_GT(b.chassisEntity->GetPosition().y, 10.0f);
  drive(b, 1.0f, 0.0f, 900);
  // The speed limit's damping holds the buggy near its top speed (130 km/h).
  EXPECT_GT(kmh(b), 110.0f);
  EXPECT_LT(kmh(b), 150.0f);
  EXPECT_GT(b.chassisEntity->GetRotationMatrix().getColumn(2).z, 0.95f);
}
