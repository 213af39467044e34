// The game's part of the vehicle step: its rules as functions, and their
// effect on a chassis body in a small kit world.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "vehicles/VantelhkpVehicleInstance.h"

namespace {
// One physics step at 60 Hz; it is both the step passed to stepGame and the factor that turns the
// 2000 of a full turn into an impulse per step.
constexpr float kDt = 1.0f / 60.0f;
using V = VantelhkpVehicleInstance;

// Value-initialised with {}, so reversing and boostCharging stay false unless a case sets them;
// steering reaches full strength at 100 km/h and is weakest from the top speed of 130 km/h on.
V::TurnInput turn(float steering, float yawRate, float kmh) {
  V::TurnInput in{};
  in.steering = steering;
  in.yawRate = yawRate;
  in.kmh = kmh;
  in.fullSteeringKmh = 100.0f;
  in.topKmh = 130.0f;
  in.strength = 1.0f;
  in.chargeFactor = 2.5f;
  in.dt = kDt;
  return in;
}
} // namespace

// Positive steering gives a negative impulse about z, and the impulse scales from 100 % at the
// full-steering speed down to 70 % at the top speed: 115 km/h is halfway, so 85 %.
TEST(VehicleStepRules, TurningImpulse) {
  const float full = 2000.0f * kDt;
  struct Case {
    const char* what;
    V::TurnInput in;
    float expected;
  };
  V::TurnInput reversing = turn(1.0f, 0.0f, 10.0f);
  reversing.reversing = true;
  V::TurnInput charging = turn(-1.0f, 0.0f, 10.0f);
  charging.boostCharging = true;
  V::TurnInput equalSpeeds = turn(1.0f, 0.0f, 10.0f);
  // With the full-steering and top speeds equal, the turn takes the 70 % of the top speed even at
  // 10 km/h.
  equalSpeeds.topKmh = equalSpeeds.fullSteeringKmh;
  const Case cases[] = {
      {"full right on a still buggy: clockwise, clamped", turn(1.0f, 0.0f, 50.0f), -full},
      {"full left: counter-clockwise", turn(-1.0f, 0.0f, 50.0f), full},
      {"already turning as wanted: a little left over", turn(0.1f, -0.3f, 50.0f), 0.0f},
      {"straight while turning right: turns back", turn(0.0f, -0.5f, 50.0f), 0.5f * full},
      {"at the full-steering speed: full", turn(1.0f, 0.0f, 100.0f), -full},
      {"at the top speed: 70 %", turn(1.0f, 0.0f, 130.0f), -0.7f * full},
      {"above the top speed: 70 %", turn(1.0f, 0.0f, 200.0f), -0.7f * full},
      {"halfway: 85 %", turn(1.0f, 0.0f, 115.0f), -0.85f * full},
      {"reversing turns the other way", reversing, full},
      {"while the boost charges: stronger", charging, 2.5f * full},
      {"equal speeds: always 70 %", equalSpeeds, -0.7f * full},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(V::turnImpulse(c.in), c.expected, 1e-3f) << c.what;
}

// The damping stays at 0.05 up to the top speed and rises to 2.55 at the maximum: 265 km/h lies
// halfway between 130 and 400, giving 0.05 + 0.5 × 2.5 = 1.3.
TEST(VehicleStepRules, SpeedLimitCatchUpAndUpright) {
  struct Damping {
    float kmh, top, max, expected;
  };
  const Damping dampings[] = {
      {0.0f, 130.0f, 400.0f, 0.05f},   {130.0f, 130.0f, 400.0f, 0.05f}, {265.0f, 130.0f, 400.0f, 1.3f},
      {401.0f, 130.0f, 400.0f, 2.55f}, {-50.0f, 130.0f, 400.0f, 0.05f}, {10.0f, 130.0f, 130.0f, 2.55f},
  };
  // A top speed equal to the maximum gives the full 2.55 at any speed, here 10 km/h.
  for (const Damping& d : dampings)
    EXPECT_NEAR(V::speedLimitDamping(d.kmh, d.top, d.max), d.expected, 1e-5f) << d.kmh << " km/h";

  struct Leader {
    float ahead, speed, expected;
  };
  const Leader leaders[] = {
      {20.0f, 15.0f, 0.0f}, // 20 m ahead at 15 m/s: no throttle
      {30.0f, 20.0f, 0.0f}, // beyond the range counts as the range
      {20.0f, 4.0f, 1.0f},  // below 5 m/s always full
      {10.0f, 15.0f, 0.5f}, {20.0f, 10.0f, 0.5f}, {0.0f, 15.0f, 1.0f},
  };
  // The range is 20 m: at 15 m/s, 10 m ahead halves the throttle and 0 m leaves it full; at 20 m
  // ahead, 10 m/s halves it.
  for (const Leader& l : leaders)
    EXPECT_NEAR(V::leaderThrottleFactor(l.ahead, 20.0f, l.speed), l.expected, 1e-5f)
        << l.ahead << " m at " << l.speed << " m/s";

  EXPECT_FLOAT_EQ(V::uprightStrength(0.5f), 1.0f);  // 60 degrees
  EXPECT_FLOAT_EQ(V::uprightStrength(0.79f), 1.0f); // just past 37 degrees
  // The argument is the cosine of the tilt: full strength up to 0.8, none from 0.99, and 0.9 gives
  // 0.09 / 0.19 ≈ 0.4737, between them.
  EXPECT_NEAR(V::uprightStrength(0.9f), 0.473684f, 1e-5f);
  EXPECT_FLOAT_EQ(V::uprightStrength(0.99f), 0.0f); // below about 8 degrees nothing
  EXPECT_FLOAT_EQ(V::uprightStrength(1.0f), 0.0f);

  // The factor clamps (x - low) / (high - low) to 0..1: 5 of 0..20 is 0.25; an empty range with x
  // above it gives 1.
  EXPECT_FLOAT_EQ(clampedLinearFactor(5.0f, 0.0f, 20.0f), 0.25f);
  EXPECT_FLOAT_EQ(clampedLinearFactor(-1.0f, 0.0f, 20.0f), 0.0f);
  EXPECT_FLOAT_EQ(clampedLinearFactor(21.0f, 0.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(clampedLinearFactor(3.0f, 2.0f, 2.0f), 1.0f);
}

namespace {

// A chassis body with a one-wheel vehicle whose game step is run alone.
class VehicleStep : public ::testing::Test {
protected:
  void SetUp() override {
    hkpWorldCinfo info;
    // Gravity is along -z, so the chassis' up is +z; stepGame alone does not step the world, so
    // gravity adds no velocity in these tests.
    info.m_gravity.set(0, 0, -40);
    world = new hkpWorld(info);
    // Half extents, so the box is 1.6 × 2.6 × 0.6 m like the prefab chassis.
    auto* shape = new hkpBoxShape(hkVector4(0.8f, 1.3f, 0.3f));
    hkpRigidBodyCinfo ci;
    ci.m_shape = shape;
    ci.m_mass = 1000.0f;
    ci.m_motionType = hkpMotion::MOTION_BOX_INERTIA;
    ci.m_position.set(0, 0, 10);
    body = new hkpRigidBody(ci);
    // The body keeps its own reference to the shape, so the test's reference is released here.
    shape->removeReference();
    world->addEntity(body);
    vehicle = new V(body);
    vehicle->m_data.m_chassisForward.set(0, 1, 0);
    vehicle->m_data.m_chassisRight.set(1, 0, 0);
    vehicle->m_data.m_numWheels = 1;
    // Each per-wheel array is sized to the one wheel before init(), which must succeed for any
    // test to run.
    vehicle->m_data.m_wheelParams.resize(1);
    vehicle->m_suspension.m_wheelParams.resize(1);
    vehicle->m_brake.m_wheelBrakingProperties.resize(1);
    vehicle->m_transmission.m_wheelsTorqueRatio.assign(1, 1.0f);
    vehicle->m_steering.m_doesWheelSteer.assign(1, true);
    ASSERT_TRUE(vehicle->init());
    vehicle->topSpeed = 130.0f;
    vehicle->maxLinearVelocity = 400.0f;
    vehicle->fullSteeringSpeed = 100.0f;
    vehicle->boostForce = 300.0f;
  }
  // Released in reverse order of creation: the vehicle refers to the body, and the body to the
  // world.
  void TearDown() override {
    vehicle->removeReference();
    body->removeReference();
    world->removeReference();
  }
  void tilt(const hkVector4& axis, float angle) { body->setRotation(hkQuaternion(axis, angle)); }

  hkpWorld* world = nullptr;
  hkpRigidBody* body = nullptr;
  V* vehicle = nullptr;
};

} // namespace

TEST_F(VehicleStep, BoostPushesAlongTheBuggyAndNeverUpwards) {
  struct Case {
    const char* what;
    hkQuaternion rotation;
    float throttle;
    hkVector4 direction; // of the velocity change
  };
  // The forward direction pitched 45 degrees down, (0, s, -s), with s = √0.5.
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"level, forward", hkQuaternion(), 1.0f, hkVector4(0, 1, 0)},
      {"negative throttle pushes backwards", hkQuaternion(), -0.5f, hkVector4(0, -1, 0)},
      {"nose up: the upward part is removed", hkQuaternion(hkVector4(1, 0, 0), 0.7853982f), 1.0f,
       hkVector4(0, 1, 0)},
      {"nose down: the downward part stays", hkQuaternion(hkVector4(1, 0, 0), -0.7853982f), 1.0f,
       hkVector4(0, s, -s)},
  };
  for (const Case& c : cases) {
    body->setRotation(c.rotation);
    body->setLinearVelocity(hkVector4());
    body->setAngularVelocity(hkVector4());
    vehicle->boosting = true;
    vehicle->throttleInput = c.throttle;
    vehicle->stepGame(kDt);
    hkVector4 dv = body->getLinearVelocity();
    // 300 x 60 N for 1/60 s on 1000 kg (less the removed upward part).
    EXPECT_GT(dv.length3(), 0.2f) << c.what;
    // 300 × 60 N for 1/60 s on 1000 kg is 0.3 m/s; with the upward part removed nose-up, 0.3 × cos
    // 45° ≈ 0.21, still above the lower bound of 0.2.
    EXPECT_LT(dv.length3(), 0.31f) << c.what;
    ASSERT_TRUE(dv.normalize3()) << c.what;
    EXPECT_NEAR(dv.dot3(c.direction), 1.0f, 1e-3f) << c.what;
    // A buggy at rest is below the top speed, so it gets the base damping of 0.05.
    EXPECT_NEAR(body->getLinearDamping(), 0.05f, 1e-3f) << c.what;
  }
  // Without boost the damping holds the speed: above the maximum 2.55 plus
  // the extra damping.
  vehicle->boosting = false;
  vehicle->extraLinearDamping = 1.0f;
  body->setRotation(hkQuaternion());
  // 120 m/s is 432 km/h, above the 400 km/h maximum, so 2.55 plus the extra 1.0 gives 3.55.
  body->setLinearVelocity(hkVector4(0, 120, 0));
  vehicle->stepGame(kDt);
  EXPECT_NEAR(body->getLinearDamping(), 3.55f, 0.02f);
}

// A positive throttle arrives as a negative m_positionY scaled by the throttle factor; negative
// throttle brakes at speed but only presses the reverse button when slow.
TEST_F(VehicleStep, DriverInputAndReversing) {
  struct Case {
    const char* what;
    float speed; // m/s forward
    float throttle;
    float factor;
    float expectedY;
    bool reverseButton;
  };
  const Case cases[] = {
      {"throttle: full pedal", 0.0f, 1.0f, 1.0f, -1.0f, false},
      {"the leader's factor scales it", 20.0f, 1.0f, 0.5f, -0.5f, false},
      {"braking at speed", 20.0f, -1.0f, 1.0f, 1.0f, true},
      {"slow with negative throttle: the reverse button alone", 5.0f, -1.0f, 1.0f, 0.0f, true},
      {"coasting slowly: nothing", 5.0f, 0.0f, 1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    body->setLinearVelocity(hkVector4(0, c.speed, 0));
    vehicle->throttleInput = c.throttle;
    vehicle->steeringInput = 0.25f;
    vehicle->throttleFactor = c.factor;
    vehicle->stepGame(kDt);
    EXPECT_FLOAT_EQ(vehicle->m_deviceStatus.m_positionY, c.expectedY) << c.what;
    EXPECT_EQ(vehicle->m_deviceStatus.m_reverseButtonPressed, c.reverseButton) << c.what;
    EXPECT_FLOAT_EQ(vehicle->m_deviceStatus.m_positionX, 0.25f) << c.what;
    EXPECT_FALSE(vehicle->m_deviceStatus.m_handbrakeButtonPressed) << c.what;
    // The vehicle's speed is read from the body's velocity in m/s along the chassis' forward (+y).
    EXPECT_NEAR(vehicle->speed, c.speed, 1e-3f) << c.what;
  }
}

TEST_F(VehicleStep, KeepUprightTurnsTheBuggyBack) {
  vehicle->keepUprightForce = 40.0f;
  struct Case {
    const char* what;
    float tiltRadians;
    bool turns;
  };
  const Case cases[] = {
      {"tilted 45 degrees to the right: turned back", 0.785f, true},
      {"tilted 5 degrees: left alone", 0.087f, false},
  };
  for (const Case& c : cases) {
    // A roll about the forward axis: cos 0.785 ≈ 0.71 is below 0.8 and gets full upright strength,
    // while cos 0.087 ≈ 0.996 is past 0.99 and gets none.
    tilt(hkVector4(0, 1, 0), c.tiltRadians); // right side down
    body->setAngularVelocity(hkVector4());
    vehicle->stepGame(kDt);
    // Turning back from the right-side-down roll is a negative angular velocity about y.
    const float spinBack = -body->getAngularVelocity().y;
    if (c.turns)
      EXPECT_GT(spinBack, 0.01f) << c.what;
    else
      EXPECT_NEAR(body->getAngularVelocity().y, 0.0f, 1e-4f) << c.what;
  }
  // Nothing at all without the force.
  vehicle->keepUprightForce = 0.0f;
  tilt(hkVector4(0, 1, 0), 0.785f);
  body->setAngularVelocity(hkVector4());
  vehicle->stepGame(kDt);
  // With keepUprightForce at 0 the 45-degree roll gets no spin back, though its strength would be
  // full.
  EXPECT_NEAR(body->getAngularVelocity().y, 0.0f, 1e-4f);
}
