// The kit's ray-cast vehicle on a small flat world with the game's gravity:
// suspension, engine and gears, steering, brakes, reversing, wheel rays and
// removal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "KitFixture.h"
#include "physics/kit/hkpAabbPhantom.h"
#include "physics/kit/hkpVehicleInstance.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

namespace {

// Downward acceleration in m/s² along -z. SetUp builds the world with it in place of
// KitWorld::SetUp, so every buggy here falls at this rate.
constexpr float Gravity = 40.0f;

// The using-declarations make the base helpers public, so the case lambdas in RulesOfTheBuggy can
// call them through a KitVehicle reference.
class KitVehicle : public KitWorld {
public:
  using KitWorld::addBox;
  using KitWorld::addGround;
  using KitWorld::step;

  // KitWorld::SetUp is not called. The world comes only from this info, with -z gravity and
  // collision callbacks turned on.
  void SetUp() override {
    hkpWorldCinfo info;
    info.m_gravity.set(0, 0, -Gravity);
    info.m_fireCollisionCallbacks = true;
    m_world = new hkpWorld(info);
  }
  // The vehicle's action is taken out of the world before the base tear-down. m_vehicle is null
  // when a case built no buggy or already removed it.
  void TearDown() override {
    if (m_vehicle) {
      m_world->removeAction(m_vehicle);
      m_vehicle->removeReference();
    }
    KitWorld::TearDown();
  }

  // A buggy of 1000 kg driving along +y with four wheels of radius 0.5 on
  // 0.35 m springs, set up like the game's chassis does.
  hkpVehicleInstance* addBuggy(const hkVector4& position, float chassisHalfHeight = 0.3f) {
    // The chassis is a 1.6 m wide, 2.6 m long box whose half height the caller sets. The
    // deep-chassis case uses 0.6 so the wheel rays start inside it.
    m_chassis = addBox(position, hkVector4(0.8f, 1.3f, chassisHalfHeight), hkpMotion::MOTION_BOX_INERTIA, 12,
                       1000.0f);
    // Deactivation is off, so a buggy standing still keeps being simulated.
    m_chassis->enableDeactivation(false);
    auto* v = new hkpVehicleInstance(m_chassis);
    // Forward is +y and right is +x, so with z up, steering right turns clockwise seen from above,
    // a negative yaw rate.
    v->m_data.m_chassisForward.set(0, 1, 0);
    v->m_data.m_chassisRight.set(1, 0, 0);
    v->m_data.m_frictionEqualizer = 1.0f;
    v->m_data.m_normalClippingAngleCos = 0.2f;
    v->m_data.m_numWheels = 4;
    // Front pair first (y = +1), left before right. Indices 0 and 1 are the front wheels, and 2
    // and 3 the rear, which the gap, steering and spin cases rely on.
    const hkVector4 hardpoints[4] = {
        {-0.8f, 1.0f, -0.1f}, {0.8f, 1.0f, -0.1f}, {-0.8f, -1.0f, -0.1f}, {0.8f, -1.0f, -0.1f}};
    for (int i = 0; i < 4; ++i) {
      hkpVehicleData::WheelParameters w;
      // i / 2 gives axles 0, 0, 1, 1: the front pair is axle 0, the rear pair axle 1.
      w.m_axle = i / 2;
      w.m_radius = 0.5f;
      w.m_friction = 1.5f;
      w.m_maxFriction = 3.0f;
      w.m_viscosityFriction = 0.1f;
      w.m_maxContactBodyAcceleration = 2.0f;
      v->m_data.m_wheelParams.push_back(w);
      hkpVehicleSuspension::WheelSuspension s;
      s.m_hardpoint = hardpoints[i];
      v->m_suspension.m_wheelParams.push_back(s);
      // Only wheels 0 and 1 steer, so wheel 2 keeps a steering angle of exactly 0.
      v->m_steering.m_doesWheelSteer.push_back(i < 2);
      hkpVehicleBrake::WheelBrake b;
      v->m_brake.m_wheelBrakingProperties.push_back(b);
      // Each wheel gets a quarter of the drive; the four ratios sum to 1.
      v->m_transmission.m_wheelsTorqueRatio.push_back(0.25f);
    }
    // 30 degrees in radians (pi/180 per degree), about 0.524.
    v->m_steering.m_maxSteeringAngle = 30.0f * 0.017453292f;
    // 100 km/h in m/s, about 27.8.
    v->m_steering.m_maxSpeedFullSteeringAngle = 100.0f / 3.6f;
    // With these arguments, the formula checked in SteeringEngineAndGearing comes to about 7500 /
    // 1106.9 / 0.75 ≈ 9.03.
    v->m_transmission.m_primaryTransmissionRatio =
        hkpVehicleTransmission::calculatePrimaryTransmissionRatio(TopSpeedKmh, 0.5f, 7500.0f, 0.75f);
    v->m_velocityDamper.m_normalSpinDamping = 1.5f;
    v->m_velocityDamper.m_collisionSpinDamping = 15.0f;
    v->m_velocityDamper.m_collisionThreshold = 3.1415927f;
    // The wheel rays use the chassis's own filter info. The deep-chassis case checks that they
    // still report the ground and not the chassis.
    v->m_wheelCollide.m_wheelCollisionFilterInfo = m_chassis->getCollisionFilterInfo();
    // Every per-wheel array was given four entries to match m_numWheels. BadSetUpDoesNotDrive
    // shows init returning false when they do not match.
    EXPECT_TRUE(v->init());
    m_world->addAction(v);
    m_vehicle = v;
    return v;
  }

  // The inputs are written again before every step. As the cases use them, pedal -1 is full
  // throttle and +1 is the brake.
  void drive(float steering, float pedal, bool reverse, int steps) {
    for (int i = 0; i < steps; ++i) {
      m_vehicle->m_deviceStatus.m_positionX = steering;
      m_vehicle->m_deviceStatus.m_positionY = pedal;
      m_vehicle->m_deviceStatus.m_reverseButtonPressed = reverse;
      step();
    }
  }

  // Negative means clockwise seen from above, which is what a right turn gives.
  float yawRate() const { return m_chassis->getAngularVelocity().z; }
  // The chassis's up axis after rotation, taken along z: 1 when level, 0 on its side.
  float upright() const { return m_chassis->getRotation().rotate(hkVector4(0, 0, 1)).z; }

  static constexpr float TopSpeedKmh = 130.0f;
  hkpRigidBody* m_chassis = nullptr;
  hkpVehicleInstance* m_vehicle = nullptr;
};

} // namespace

// Each case runs on a fresh world and buggy, built by the loop at the end. Cases share no bodies.
TEST_F(KitVehicle, RulesOfTheBuggy) {
  struct Case {
    const char* rule;
    std::function<void(KitVehicle&)> check;
  };
  const Case cases[] = {
      {"at rest the springs carry gravity and the extra gravity: 4 x 50 x c = 45",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, 0, 1.2f));
         // 180 steps is three seconds at the 1/60 s step the spin-angle case assumes.
         t.drive(0, 0, false, 180);
         for (const auto& w : t.m_vehicle->m_wheelsInfo) {
           EXPECT_TRUE(w.m_inContact);
           // Compression is measured from the 0.35 m rest length, so 0.225 leaves about 0.125 m of
           // spring.
           EXPECT_NEAR(0.35f - w.m_currentSuspensionLength, 0.225f, 0.02f);
         }
         EXPECT_NEAR(t.m_chassis->getLinearVelocity().length3(), 0.0f, 0.05f);
       }},
      {"full throttle accelerates along +y, shifts up, and the gearing caps the speed",
       [](KitVehicle& t) {
         // The slab is 40 m wide and spans y from -50 to 1950, with its top at z = -0.05. That
         // leaves room for the 600 steps of driving from y = -40.
         t.addBox(hkVector4(0, 950, -1.05f), hkVector4(20, 1000, 1), hkpMotion::MOTION_FIXED);
         t.addBuggy(hkVector4(0, -40, 0.75f));
         // 30 idle steps let the buggy settle on its springs before any input.
         t.drive(0, 0, false, 30);
         t.drive(0, -1, false, 120);
         EXPECT_GT(t.m_vehicle->calcKMPH(), 60.0f);
         EXPECT_GT(t.m_chassis->getPosition().y, -30.0f);
         EXPECT_NEAR(t.m_chassis->getPosition().x, 0.0f, 0.5f);
         EXPECT_GT(t.m_vehicle->m_currentGear, 0);
         EXPECT_GT(t.upright(), 0.95f);
         t.drive(0, -1, false, 480);
         EXPECT_TRUE(t.m_vehicle->m_wheelsInfo[0].m_inContact);
         // The cap is the gearing's top speed scaled by the transmission's headroom, plus 5 %
         // slack.
         EXPECT_LT(t.m_vehicle->calcKMPH(), TopSpeedKmh * hkpVehicleTransmission::TopSpeedHeadroom * 1.05f);
       }},
      {"positive steering turns right: clockwise seen from above",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, 0, 0.75f));
         t.drive(0, 0, false, 30);
         // The buggy must be rolling for the turn to show as a yaw rate.
         t.drive(0, -0.6f, false, 60);
         t.drive(1, -0.6f, false, 40);
         EXPECT_LT(t.yawRate(), -0.2f);
         EXPECT_GT(t.m_chassis->getPosition().x, 0.3f);
         EXPECT_GT(t.m_vehicle->m_mainSteeringAngle, 0.0f);
         EXPECT_GT(t.m_vehicle->m_wheelsInfo[0].m_steeringAngle, 0.0f);
         EXPECT_EQ(t.m_vehicle->m_wheelsInfo[2].m_steeringAngle, 0.0f);
       }},
      {"the brake stops the buggy",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, -40, 0.75f));
         t.drive(0, 0, false, 30);
         t.drive(0, -1, false, 90);
         // Asserted, so a buggy that never got going cannot pass the braking check.
         ASSERT_GT(t.m_vehicle->calcKMPH(), 40.0f);
         t.drive(0, 1, false, 240);
         EXPECT_NEAR(t.m_vehicle->calcKMPH(), 0.0f, 1.0f);
         EXPECT_FALSE(t.m_vehicle->isReversing());
       }},
      {"the reverse button at low speed backs the buggy up",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, 0, 0.75f));
         t.drive(0, 0, false, 30);
         t.drive(0, 0, true, 90);
         EXPECT_TRUE(t.m_vehicle->isReversing());
         // calcKMPH is negative when rolling backwards along -y.
         EXPECT_LT(t.m_vehicle->calcKMPH(), -5.0f);
         EXPECT_LT(t.m_chassis->getPosition().y, -0.5f);
         // Letting go of the button for a single step ends reversing.
         t.drive(0, 0, false, 1);
         EXPECT_FALSE(t.m_vehicle->isReversing());
       }},
      {"the reverse button at speed does not reverse yet",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, -40, 0.75f));
         t.drive(0, 0, false, 30);
         t.drive(0, -1, false, 120);
         ASSERT_GT(t.m_vehicle->calcKMPH(), 50.0f);
         // One step with the button held at over 50 km/h must not switch into reverse.
         t.drive(0, 0, true, 1);
         EXPECT_FALSE(t.m_vehicle->isReversing());
       }},
      {"wheel rays over a gap report no contact",
       [](KitVehicle& t) {
         // Two slabs with a gap under the front wheels.
         t.addBox(hkVector4(0, -10, -1), hkVector4(10, 10.5f, 1), hkpMotion::MOTION_FIXED);
         // The slab spans y from -20.5 to 0.5. The front hardpoints at y = +1 lie past its edge,
         // and the rear ones at y = -1 lie over it.
         t.addBuggy(hkVector4(0, 0, 0.75f));
         t.step();
         EXPECT_FALSE(t.m_vehicle->m_wheelsInfo[0].m_inContact);
         EXPECT_FALSE(t.m_vehicle->m_wheelsInfo[1].m_inContact);
         EXPECT_TRUE(t.m_vehicle->m_wheelsInfo[2].m_inContact);
         // With no contact, the suspension reports its full 0.35 m length.
         EXPECT_FLOAT_EQ(t.m_vehicle->m_wheelsInfo[0].m_currentSuspensionLength, 0.35f);
         EXPECT_EQ(t.m_vehicle->m_wheelsInfo[0].m_contactBody, nullptr);
       }},
      {"the spin angle grows with forward roll",
       [](KitVehicle& t) {
         t.addGround();
         t.addBuggy(hkVector4(0, 0, 0.75f));
         t.drive(0, 0, false, 30);
         // 5 m/s along +y on 0.5 m wheels means about 10 rad/s of spin once the wheels roll.
         t.m_chassis->setLinearVelocity(hkVector4(0, 5, 0));
         t.drive(0, 0, false, 1);
         const float before = t.m_vehicle->m_wheelsInfo[2].m_spinAngle;
         t.drive(0, 0, false, 1);
         const auto& w = t.m_vehicle->m_wheelsInfo[2];
         EXPECT_GT(w.m_spinVelocity, 8.0f); // about 5 m/s / 0.5 m
         // The spin angle advances by the spin velocity times one 1/60 s step.
         EXPECT_NEAR(w.m_spinAngle - before, w.m_spinVelocity / 60.0f, 1e-3f);
       }},
      {"a keyframed platform carries the braked buggy standing on it, sideways and along",
       [](KitVehicle& t) {
         // A slab moved by its velocity, as the movers' key frames move it;
         // its top lies where the ground's does.
         hkpRigidBody* platform =
             t.addBox(hkVector4(0, 0, -0.5f), hkVector4(6, 6, 0.45f), hkpMotion::MOTION_KEYFRAMED);
         // The brake is held throughout, so only the platform can move the buggy.
         t.addBuggy(hkVector4(0, 0, 0.7f));
         t.drive(0, 1, false, 60);
         const hkVector4 start = t.m_chassis->getPosition() - platform->getPosition();
         // 120 steps at 2 m/s along x moves the platform 4 m. Then 120 steps at 1.5 m/s moves it 3
         // m along y, and the buggy must keep its offset within 0.1 m.
         for (const hkVector4 velocity : {hkVector4(2, 0, 0), hkVector4(0, 1.5f, 0)}) {
           for (int i = 0; i < 120; ++i) {
             // The velocity is set again on every step, so the platform moves at a steady rate.
             platform->setLinearVelocity(velocity);
             t.drive(0, 1, false, 1);
           }
         }
         const hkVector4 offset = t.m_chassis->getPosition() - platform->getPosition();
         EXPECT_NEAR(platform->getPosition().x, 4.0f, 0.05f);
         EXPECT_NEAR(offset.x, start.x, 0.1f);
         EXPECT_NEAR(offset.y, start.y, 0.1f);
       }},
      {"wheel rays never hit their own chassis",
       [](KitVehicle& t) {
         hkpRigidBody* ground = t.addGround();
         // A deep chassis: every ray starts inside it.
         t.addBuggy(hkVector4(0, 0, 0.8f), 0.6f);
         t.step();
         for (const auto& w : t.m_vehicle->m_wheelsInfo)
           EXPECT_EQ(w.m_contactBody, ground);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The fixture is torn down and set up again by hand. Clearing m_bodies and the two pointers
    // stops the next TearDown from touching bodies or a vehicle of the previous world.
    TearDown();
    m_bodies.clear();
    m_vehicle = nullptr;
    m_chassis = nullptr;
    SetUp();
    c.check(*this);
  }
}

TEST_F(KitVehicle, RemovalLeavesNothingBehind) {
  addGround();
  hkpVehicleInstance* v = addBuggy(hkVector4(0, 0, 0.75f));
  // The single phantom is the wheel collide's, and the chassis carries the vehicle as its only
  // action.
  EXPECT_EQ(m_world->getNumPhantoms(), 1);
  EXPECT_EQ(m_chassis->getNumActions(), 1);
  // Adding the wheel collide again changes nothing.
  v->m_wheelCollide.addToWorld(m_world);
  EXPECT_EQ(m_world->getNumPhantoms(), 1);
  step(5);

  // Removing the action and the wheel collide happens inside one write mark.
  m_world->markForWrite();
  m_world->removeAction(v);
  v->m_wheelCollide.removeFromWorld();
  m_world->unmarkForWrite();
  EXPECT_EQ(m_world->getNumPhantoms(), 0);
  EXPECT_EQ(m_chassis->getNumActions(), 0);
  EXPECT_EQ(v->getWorld(), nullptr);
  EXPECT_EQ(v->m_wheelCollide.getWorld(), nullptr);
  m_vehicle = nullptr;
  // Only the reference made by new in addBuggy is left once the world has let go.
  EXPECT_EQ(v->getReferenceCount(), 1);
  v->removeReference();
  // The world still steps once the vehicle is gone.
  step(5);
}

TEST_F(KitVehicle, ChassisLeavingTheWorldTakesTheVehicleAlong) {
  addGround();
  hkpVehicleInstance* v = addBuggy(hkVector4(0, 0, 0.75f));
  // Removing the chassis also takes the vehicle and its phantom out of the world.
  m_world->removeEntity(m_chassis);
  EXPECT_EQ(v->getWorld(), nullptr);
  EXPECT_EQ(m_world->getNumPhantoms(), 0);
  step(2);
}

// One 100 kg chassis is shared by all cases. Each case adds a vehicle whose init fails with
// exactly one warning, gives full throttle, and checks that the chassis moves less than 0.02 m
// along y.
TEST_F(KitVehicle, BadSetUpDoesNotDrive) {
  addGround();
  hkpRigidBody* chassis =
      addBox(hkVector4(0, 0, 1), hkVector4(1, 1, 0.3f), hkpMotion::MOTION_BOX_INERTIA, 12, 100.0f);
  WarningCounter warnings;
  struct Case {
    const char* what;
    std::function<void(hkpVehicleInstance&)> breakIt;
  };
  const Case cases[] = {
      {"no wheels", [](hkpVehicleInstance&) {}},
      {"components for fewer wheels", [](hkpVehicleInstance& v) { v.m_data.m_numWheels = 1; }},
      {"a wheel of radius 0",
       [](hkpVehicleInstance& v) {
         v.m_data.m_numWheels = 1;
         v.m_data.m_wheelParams.resize(1);
         v.m_data.m_wheelParams[0].m_radius = 0.0f;
         v.m_suspension.m_wheelParams.resize(1);
         v.m_brake.m_wheelBrakingProperties.resize(1);
         v.m_transmission.m_wheelsTorqueRatio.assign(1, 1.0f);
         v.m_steering.m_doesWheelSteer.assign(1, false);
       }},
  };
  for (const Case& c : cases) {
    auto* v = new hkpVehicleInstance(chassis);
    c.breakIt(*v);
    const int before = warnings.count();
    EXPECT_FALSE(v->init()) << c.what;
    EXPECT_EQ(warnings.count(), before + 1) << c.what;
    // The vehicle is added even though init failed, to show a failed set-up drives nothing.
    m_world->addAction(v);
    const hkVector4 at = chassis->getPosition();
    v->m_deviceStatus.m_positionY = -1.0f;
    step(10);
    EXPECT_NEAR(chassis->getPosition().y, at.y, 0.02f) << c.what;
    m_world->removeAction(v);
    v->removeReference();
  }
}

TEST(KitVehicleParts, SteeringEngineAndGearing) {
  hkpVehicleDriverInputAnalog input; // change point 0.8, initial slope 0.7
  // Below the change point the curve is linear with slope 0.7: 0.5 gives 0.35 and -0.8 gives
  // -0.56. Full input gives 1, and NaN gives 0.
  EXPECT_FLOAT_EQ(input.steeringCurve(0.5f), 0.35f);
  EXPECT_FLOAT_EQ(input.steeringCurve(-0.8f), -0.56f);
  EXPECT_FLOAT_EQ(input.steeringCurve(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(input.steeringCurve(NAN), 0.0f);

  hkpVehicleSteering steering;
  steering.m_maxSteeringAngle = 0.5f;
  steering.m_maxSpeedFullSteeringAngle = 20.0f;
  // At 10 m/s, below the 20 m/s full-angle speed, the whole 0.5 rad is used. At 40 m/s only half
  // is, so -1 gives -0.25.
  EXPECT_FLOAT_EQ(steering.steeringAngle(1.0f, 10.0f), 0.5f);
  EXPECT_FLOAT_EQ(steering.steeringAngle(-1.0f, 40.0f), -0.25f);

  hkpVehicleEngine engine;
  // Full pedal gives 500 at 5500 rpm, 400 at 1000 rpm and nothing at 8000 rpm. Resistance grows
  // past 7500 rpm.
  EXPECT_FLOAT_EQ(engine.driveTorque(5500.0f, 1.0f), 500.0f);
  EXPECT_FLOAT_EQ(engine.driveTorque(1000.0f, 1.0f), 400.0f);
  EXPECT_FLOAT_EQ(engine.driveTorque(8000.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(engine.resistanceTorque(5500.0f), 50.0f);
  EXPECT_GT(engine.resistanceTorque(9000.0f), engine.resistanceTorque(7500.0f));

  // The game's primary ratio for 130 km/h on wheels of 0.5 m.
  EXPECT_NEAR(hkpVehicleTransmission::calculatePrimaryTransmissionRatio(130.0f, 0.5f, 7500.0f, 0.75f),
              7500.0f / (130.0f * 1.605f * 0.2777778f / 0.5f * 60.0f * 0.15915494f) / 0.75f, 1e-3f);
}

TEST_F(KitWorld, AabbPhantomKeepsTheBodiesAroundIt) {
  // Only the sphere at the origin lies inside the ±2 box unfiltered. The one at x = 20 is outside
  // it, and the one at x = 1 is in group 5, which the filter keeps from group 3.
  hkpRigidBody* near = addSphere(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED);
  addSphere(hkVector4(20, 0, 0), 0.5f, hkpMotion::MOTION_FIXED);
  hkpRigidBody* filtered = addSphere(hkVector4(1, 0, 0), 0.3f, hkpMotion::MOTION_FIXED, 5);
  hkpGroupFilter filter;
  filter.disableCollisionsBetween(3, 5);
  m_world->setCollisionFilter(filter);

  auto* phantom =
      new hkpAabbPhantom(hkVector4(-2, -2, -2), hkVector4(2, 2, 2), hkpGroupFilter::calcFilterInfo(3));
  m_world->addPhantom(phantom);
  ASSERT_EQ(phantom->getOverlappingBodies().size(), 1u);
  EXPECT_EQ(phantom->getOverlappingBodies()[0], near);
  (void)filtered;

  hkpWorldRayCastInput ray;
  ray.m_from.set(0, 0, 5);
  ray.m_to.set(0, 0, -5);
  hkpWorldRayCastOutput out;
  phantom->castRay(ray, out);
  ASSERT_TRUE(out.hasHit());
  // The 10 m ray meets the top of the 0.5 m sphere at z = 0.5, 4.5 m from its start: fraction
  // 0.45.
  EXPECT_NEAR(out.m_hitFraction, 0.45f, 1e-3f);
  // The ignored body is never hit.
  ray.m_ignoredBody = near;
  // Both the phantom and the world skip m_ignoredBody, leaving nothing to hit.
  phantom->castRay(ray, out);
  EXPECT_FALSE(out.hasHit());
  m_world->castRay(ray, out);
  EXPECT_FALSE(out.hasHit());

  // A body that leaves the world leaves the list at once.
  m_world->removeEntity(near);
  // The overlap list drops the body as soon as the world removes it, with no step in between.
  EXPECT_TRUE(phantom->getOverlappingBodies().empty());
  m_world->removePhantom(phantom);
  EXPECT_EQ(m_world->getNumPhantoms(), 0);
  phantom->removeReference();
}
