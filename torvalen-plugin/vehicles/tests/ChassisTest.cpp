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

TEST_F(ChassisTest, TorvalenAirborneAndWheelPoses) {
  ground();
  Buggy b = buggy(hkvVec3(0, 0, 0.8f));
  frame(30);
  auto* info = record<VantelChassisInfoProperty>(b);
  EXPECT_EQ(info->airborne, 0);
  // Without torvalen the engine gets no throttle, but the steering works.
  record<VantelTorvalenProperty>(b)->current = 0.0f;
  drive(b, 1.0f, 1.0f, 30);
  EXPECT_EQ(b.vehicle()->throttleInput, 0.0f);
  EXPECT_EQ(b.vehicle()->steeringInput, 1.0f);
  EXPECT_NEAR(kmh(b), 0.0f, 1.0f);
  // The steering wheels turn to the right (yaw down), the others do not;
  // both sides roll forward with opposite signs of the kit's spin.
  EXPECT_LT(b.wheels[0]->getLastSteeringAngle(), -10.0f);
  EXPECT_EQ(b.wheels[2]->getLastSteeringAngle(), 0.0f);
  EXPECT_EQ(b.wheels[0]->getSpinSign(), -1.0f);
  EXPECT_EQ(b.wheels[1]->getSpinSign(), 1.0f);

  record<VantelTorvalenProperty>(b)->current = 1.0f;
  drive(b, 1.0f, 0.0f, 60);
  const hkpVehicleInstance::WheelInfo& rear = b.vehicle()->m_wheelsInfo[2];
  EXPECT_GT(rear.m_spinVelocity, 1.0f);
  EXPECT_NEAR(b.wheels[2]->getLastSpinAngle(), -rear.m_spinAngle * 57.295776f, 1e-2f);
  EXPECT_NEAR(b.wheels[3]->getLastSpinAngle(), b.vehicle()->m_wheelsInfo[3].m_spinAngle * 57.295776f, 1e-2f);
  // The wheel entities sit where the kit puts the wheels.
  hkVector4 at;
  hkQuaternion turn;
  b.vehicle()->calcCurrentPositionAndRotation(1, at, turn);
  const hkvVec3 wheelPosition = static_cast<VisObject3D_cl*>(b.wheels[1]->GetOwner())->GetPosition();
  EXPECT_NEAR(wheelPosition.x, at.x, 1e-3f);
  EXPECT_NEAR(wheelPosition.y, at.y, 1e-3f);

  // Lifted off the ground the buggy is airborne.
  b.hk()->setPosition(hkVector4(0, 40, 30));
  frame(2);
  EXPECT_EQ(info->airborne, 1);
  EXPECT_TRUE(b.vehicle()->airborne);
}

TEST_F(ChassisTest, ALostWheelFreezesTheOthers) {
  ground();
  Buggy b = buggy(hkvVec3(0, 0, 0.8f));
  frame(10);
  VisObject3D_cl* front = static_cast<VisObject3D_cl*>(b.wheels[1]->GetOwner());
  b.wheels[0]->GetOwner()->RemoveComponent(b.wheels[0]);
  EXPECT_TRUE(b.chassis->isWheelRemoved());
  EXPECT_EQ(b.chassis->getWheel(0), nullptr);
  const hkvVec3 frozen = front->GetLocalPosition();
  drive(b, 1.0f, 0.0f, 60);
  EXPECT_GT(kmh(b), 10.0f); // the vehicle keeps its four wheels
  EXPECT_EQ(front->GetLocalPosition(), frozen);
}

TEST_F(ChassisTest, RemovalLeavesNothingBehind) {
  ground();
  Buggy b = buggy(hkvVec3(0, 0, 0.8f));
  Buggy other = buggy(hkvVec3(10, 0, 0.8f));
  frame(5);
  EXPECT_EQ(world()->getNumPhantoms(), 2);
  // The chassis component goes: its vehicle and wheel collide leave.
  b.chassisEntity->RemoveComponent(b.chassis);
  EXPECT_EQ(world()->getNumPhantoms(), 1);
  EXPECT_EQ(b.hk()->getNumActions(), 0);
  // The whole buggy goes.
  other.chassisEntity->Remove();
  frame();
  EXPECT_EQ(world()->getNumPhantoms(), 0);
  frame(5);
}

TEST(WheelDust, IntensityFollowsTheSpeed) {
  using W = VantelHavokWheelComponent;
  struct Case {
    float kmh;
    bool airborne;
    float min, max, expected;
  };
  const Case cases[] = {
      {0.0f, false, 0.0f, 150.0f, 0.0f},     {75.0f, false, 0.0f, 150.0f, 0.2102241f},
      {150.0f, false, 0.0f, 150.0f, 1.0f},   {200.0f, false, 0.0f, 150.0f, 1.0f},
      {20.0f, false, 20.0f, 100.0f, 0.0f},   {100.0f, true, 0.0f, 150.0f, 0.0f},
      {-30.0f, false, 0.0f, 150.0f, 0.0f},   {50.0f, false, 40.0f, 40.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(W::dustIntensity(c.kmh, c.airborne, c.min, c.max), c.expected, 1e-5f)
        << c.kmh << " km/h" << (c.airborne ? " in the air" : "");
}
