#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "physics/kit/hkpCapsuleShape.h"
#include "physics/kit/hkpConvexVerticesShape.h"
#include "physics/kit/hkpCylinderShape.h"
#include "physics/kit/hkpKeyFrameUtility.h"
#include "physics/kit/hkpTriangleMeshShape.h"

using KitMotion = KitWorld;

namespace {

// Radius 0.5, from z = -0.2 to 0.2.
std::vector<hkVector4> hexagonalPrism() {
  std::vector<hkVector4> v;
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * 3.14159265f / 3.0f;
    v.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), -0.2f});
    v.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), 0.2f});
  }
  return v;
}

float angleBetween(const hkQuaternion& a, const hkQuaternion& b) {
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(1.0f, d));
}

} // namespace

// The hard key frame reaches its target pose in the given time, whatever the
// start; the body keeps moving with that velocity afterwards.
TEST_F(KitMotion, HardKeyFrameReachesTarget) {
  hkpRigidBody* body = addBox(hkVector4(1, 2, 3), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_KEYFRAMED);
  struct Case {
    hkVector4 position;
    hkQuaternion rotation;
    int steps;
  } cases[] = {
      {{2, 2, 3}, hkQuaternion(), 1},
      {{0, -1, 5}, hkQuaternion(hkVector4(0, 0, 1), 1.0f), 1},
      {{4, 4, 4}, hkQuaternion(hkVector4(1, 1, 0), 2.5f), 6},
      {{4, 4, 4}, hkQuaternion(hkVector4(0, 1, 0), -0.5f), 3},
  };
  int i = 0;
  for (const Case& c : cases) {
    hkpKeyFrameUtility::applyHardKeyFrame(c.position, c.rotation, 1.0f / (Step * c.steps), body);
    step(c.steps);
    EXPECT_NEAR((body->getPosition() - c.position).length3(), 0.0f, 1e-3f) << "case " << i;
    EXPECT_NEAR(angleBetween(body->getRotation(), c.rotation), 0.0f, 2e-3f) << "case " << i;
    ++i;
  }
}

// A keyframed body ignores gravity and contacts and pushes dynamic bodies.
TEST_F(KitMotion, KeyframedPushesDynamic) {
  hkpRigidBody* pusher = addBox(hkVector4(0, 0, 0), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_KEYFRAMED);
  hkpRigidBody* crate = addBox(hkVector4(2, 0, 0), hkVector4(0.5f, 0.5f, 0.5f));
  crate->setGravityFactor(0);
  pusher->setLinearVelocity(hkVector4(3, 0, 0));
  pusher->activate();
  step(60);
  EXPECT_NEAR(pusher->getPosition().x, 3.0f, 1e-3f);
  EXPECT_NEAR(pusher->getPosition().z, 0.0f, 1e-6f);
  EXPECT_GT(crate->getPosition().x, 3.5f);
  EXPECT_GT(crate->getLinearVelocity().x, 2.0f);
}

// Damping is a rate per second of any size: after one second the speed is
// e^-d of what it was (gravity off, nothing else acting).
TEST_F(KitMotion, DampingAboveOne) {
  const float dampings[] = {0.0f, 0.5f, 1.0f, 2.55f, 10.0f};
  std::vector<hkpRigidBody*> bodies;
  for (int i = 0; i < 5; ++i) {
    hkpRigidBody* b = addSphere(hkVector4(0, 10.0f * i, 0), 0.5f);
    b->setGravityFactor(0);
    b->setLinearDamping(dampings[i]);
    b->setAngularDamping(dampings[i]);
    b->setLinearVelocity(hkVector4(10, 0, 0));
    b->setAngularVelocity(hkVector4(0, 0, 5));
    bodies.push_back(b);
  }
  step(60);
  for (int i = 0; i < 5; ++i) {
    const float expected = std::exp(-bodies[i]->getLinearDamping());
    EXPECT_NEAR(bodies[i]->getLinearVelocity().x / 10.0f, expected, 0.01f + 0.02f * expected) << dampings[i];
    EXPECT_NEAR(bodies[i]->getAngularVelocity().z / 5.0f, expected, 0.01f + 0.02f * expected) << dampings[i];
    EXPECT_GE(bodies[i]->getLinearVelocity().x, 0.0f);
  }
}

// The kit keeps damping and gravity factor at half precision: the upper 16
// bits of the float.
TEST_F(KitMotion, HalfPrecisionStorage) {
  hkpRigidBody* b = addSphere(hkVector4(), 0.5f);
  const float values[] = {0.3f, 2.55f, 1.0f / 3.0f, 0.0f};
  for (float v : values) {
    b->setLinearDamping(v);
    b->setAngularDamping(v);
    b->setGravityFactor(v);
    EXPECT_LE(b->getLinearDamping(), v);
    EXPECT_GE(b->getLinearDamping(), v * (1.0f - 1.0f / 128.0f));
    EXPECT_EQ(b->getAngularDamping(), b->getLinearDamping());
    EXPECT_EQ(b->getGravityFactor(), b->getLinearDamping());
  }
}

// Speed limits hold after every step, also against an impulse far beyond.
TEST_F(KitMotion, VelocityLimits) {
  struct Case {
    float maxLinear, maxAngular;
  } cases[] = {{83.333336f, 9.424778f}, {10.0f, 1.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    hkpRigidBody* b = addSphere(hkVector4(0, 0, 50), 0.5f);
    b->setMaxLinearVelocity(c.maxLinear);
    b->setMaxAngularVelocity(c.maxAngular);
    b->applyLinearImpulse(hkVector4(500, 0, 0));
    b->applyAngularImpulse(hkVector4(0, 0, 500));
    for (int i = 0; i < 10; ++i) {
      step();
      EXPECT_LE(b->getLinearVelocity().length3(), c.maxLinear * 1.0001f + 1e-4f);
      EXPECT_LE(b->getAngularVelocity().length3(), c.maxAngular * 1.0001f + 1e-4f);
    }
    m_world->removeEntity(b);
  }
}

// A pooled body: deactivated it neither moves nor collides (not even with
// another parked body put on the same spot); moved away and activated it
// simulates again.
TEST_F(KitMotion, DeactivateTeleportActivate) {
  addGround();
  hkpRigidBody* a = addBox(hkVector4(0, 0, 5), hkVector4(0.3f, 0.3f, 0.3f));
  hkpRigidBody* b = addBox(hkVector4(3, 0, 5), hkVector4(0.3f, 0.3f, 0.3f));
  step();
  for (hkpRigidBody* p : {a, b}) {
    p->requestDeactivation();
    p->setPosition(hkVector4(0, 0, -2000));
    p->setLinearVelocity(hkVector4());
  }
  step(30);
  for (hkpRigidBody* p : {a, b}) {
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getPosition().z, -2000.0f);
    EXPECT_EQ(p->getPosition().x, 0.0f);
  }
  a->setPosition(hkVector4(0, 0, 2));
  a->activate();
  step(60);
  EXPECT_TRUE(a->isActive() || a->getPosition().z < 1.0f);
  EXPECT_NEAR(a->getPosition().z, 0.3f + 0.05f, 0.05f); // resting on the ground
  EXPECT_EQ(b->getPosition().z, -2000.0f);
  EXPECT_FALSE(b->isActive());

  // Activated again on the parking spot it collides with the parked one.
  a->setPosition(hkVector4(0.1f, 0, -2000));
  a->activate();
  a->setGravityFactor(0);
  step(5);
  EXPECT_GT((a->getPosition() - b->getPosition()).length3(), 0.2f);
}

// With deactivation off a body at rest never falls asleep; explicit
// deactivation still works.
TEST_F(KitMotion, DeactivationOff) {
  addGround();
  hkpRigidBody* b = addBox(hkVector4(0, 0, 0.4f), hkVector4(0.3f, 0.3f, 0.3f));
  b->enableDeactivation(false);
  step(300);
  EXPECT_TRUE(b->isActive());
  b->requestDeactivation();
  step();
  EXPECT_FALSE(b->isActive());
  b->activate();
  step(300);
  EXPECT_TRUE(b->isActive());
}

TEST_F(KitMotion, GravityFactor) {
  hkpRigidBody* floating = addSphere(hkVector4(0, 0, 0), 0.5f);
  hkpRigidBody* normal = addSphere(hkVector4(5, 0, 0), 0.5f);
  hkpRigidBody* heavy = addSphere(hkVector4(10, 0, 0), 0.5f);
  floating->setGravityFactor(0);
  heavy->setGravityFactor(2);
  step(60);
  EXPECT_NEAR(floating->getPosition().z, 0.0f, 1e-5f);
  EXPECT_NEAR(heavy->getLinearVelocity().z, 2.0f * normal->getLinearVelocity().z, 1e-3f);
  EXPECT_NEAR(normal->getLinearVelocity().z, -10.0f, 1e-3f);
}

// Motion type changes on a live body; a fixed body has mass 0, a body made
// dynamic again falls with the mass it had.
TEST_F(KitMotion, MotionTypeOnLiveBody) {
  hkpRigidBody* b =
      addBox(hkVector4(0, 0, 10), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, 0, 250.0f);
  step(10);
  b->setMotionType(hkpMotion::MOTION_FIXED);
  EXPECT_EQ(b->getMass(), 0.0f);
  const float z = b->getPosition().z;
  step(30);
  EXPECT_EQ(b->getPosition().z, z);
  b->setMotionType(hkpMotion::MOTION_KEYFRAMED);
  b->setLinearVelocity(hkVector4(0, 1, 0));
  step(60);
  EXPECT_NEAR(b->getPosition().y, 1.0f, 1e-3f);
  EXPECT_NEAR(b->getPosition().z, z, 1e-4f);
  b->setMotionType(hkpMotion::MOTION_BOX_INERTIA);
  EXPECT_EQ(b->getMass(), 250.0f);
  step(30);
  EXPECT_LT(b->getPosition().z, z - 1.0f);
}

// Every convex shape type dropped onto a triangle-mesh floor comes to rest on
// its lowest point.
TEST_F(KitMotion, ShapesRestOnMeshFloor) {
  std::vector<hkVector4> v = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
  addBody(new hkpTriangleMeshShape(v, {0, 1, 2, 0, 2, 3}), hkVector4(), hkpMotion::MOTION_FIXED);
  struct Case {
    hkpShape* shape;
    float restHeight; // of the body's origin
    const char* what;
  } cases[] = {
      {new hkpBoxShape(hkVector4(0.5f, 0.5f, 0.25f), 0.05f), 0.3f, "box"},
      {new hkpSphereShape(0.4f), 0.4f, "sphere"},
      {new hkpCapsuleShape(hkVector4(-0.5f, 0, 0), hkVector4(0.5f, 0, 0), 0.3f), 0.3f, "capsule"},
      {new hkpCylinderShape(hkVector4(0, 0, -0.2f), hkVector4(0, 0, 0.2f), 0.6f), 0.2f, "cylinder"},
      {new hkpConvexVerticesShape(hexagonalPrism(), 0.05f), 0.25f, "hexagonal prism"},
  };
  std::vector<hkpRigidBody*> bodies;
  for (int i = 0; i < 5; ++i)
    bodies.push_back(addBody(cases[i].shape, hkVector4(4.0f * i, 0, 2)));
  step(180);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(bodies[i]->getPosition().z, cases[i].restHeight, 0.05f) << cases[i].what;
    EXPECT_LT(bodies[i]->getLinearVelocity().length3(), 0.1f) << cases[i].what;
  }
}
