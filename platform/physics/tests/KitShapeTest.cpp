#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "KitFixture.h"
#include "physics/kit/hkpCapsuleShape.h"
#include "physics/kit/hkpConvexVerticesShape.h"
#include "physics/kit/hkpCylinderShape.h"
#include "physics/kit/hkpTriangleMeshShape.h"

using KitShape = KitWorld;

// Bad shape input is reported and gives an empty shape; a body with an empty
// shape (or none) is simulated but never collides.
TEST_F(KitShape, BadInputGivesEmptyShapes) {
  const float nan = std::nanf("");
  struct Case {
    std::function<hkpShape*()> make;
    const char* what;
  } cases[] = {
      {[] { return new hkpSphereShape(-1); }, "negative sphere radius"},
      {[&] { return new hkpSphereShape(nan); }, "sphere radius not a number"},
      {[] { return new hkpBoxShape(hkVector4(1, 0, 1)); }, "flat box"},
      {[] { return new hkpBoxShape(hkVector4(1, 1e-39f, 1)); }, "box thinner than anything"},
      {[] { return new hkpSphereShape(1e30f); }, "sphere beyond any world"},
      {[] { return new hkpBoxShape(hkVector4(1, 1, 1), -0.1f); }, "negative convex radius"},
      {[] { return new hkpCapsuleShape(hkVector4(), hkVector4(0, 0, 1), -0.5f); }, "negative capsule radius"},
      {[] { return new hkpCylinderShape(hkVector4(1, 1, 1), hkVector4(1, 1, 1), 0.5f); },
       "cylinder without length"},
      {[] { return new hkpConvexVerticesShape({}); }, "no vertices"},
      {[&] {
         return new hkpConvexVerticesShape({{0, 0, 0}, {nan, 0, 0}});
       },
       "vertex not a number"},
      {[] {
         return new hkpTriangleMeshShape({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
       },
       "index beyond the vertices"},
      {[] {
         return new hkpTriangleMeshShape({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
       },
       "no area"},
      {[] { return new hkpTriangleMeshShape({}, {}); }, "empty mesh"},
  };
  for (const Case& c : cases) {
    WarningCounter warnings;
    hkpShape* shape = c.make();
    EXPECT_TRUE(shape->isEmpty()) << c.what;
    EXPECT_GE(warnings.count(), 1) << c.what;
    shape->removeReference();
  }

  WarningCounter quiet;
  addGround();
  hkpRigidBody* ghost = addBody(new hkpSphereShape(-1), hkVector4(0, 0, 2));
  hkpRigidBodyCinfo none;
  none.m_position.set(3, 0, 2);
  auto* shapeless = new hkpRigidBody(none);
  m_world->addEntity(shapeless);
  step(60);
  EXPECT_LT(ghost->getPosition().z, -1.0f);
  EXPECT_LT(shapeless->getPosition().z, -1.0f);
  m_world->removeEntity(shapeless);
  shapeless->removeReference();
}

// Bad triangles of a mesh are dropped, the rest stays solid.
TEST_F(KitShape, MeshKeepsItsValidTriangles) {
  WarningCounter warnings;
  std::vector<hkVector4> v = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
  auto* mesh = new hkpTriangleMeshShape(v, {0, 1, 2, 0, 2, 3, 0, 1, 9, 2, 2, 3, 0});
  EXPECT_EQ(mesh->getNumTriangles(), 2);
  EXPECT_EQ(warnings.count(), 2); // the dropped triangles and the stray index
  addBody(mesh, hkVector4(), hkpMotion::MOTION_FIXED);
  hkpRigidBody* ball = addSphere(hkVector4(0, 0, 2), 0.5f);
  step(120);
  EXPECT_NEAR(ball->getPosition().z, 0.5f, 0.05f);
}

// Bad numbers for bodies are refused and the old value kept.
TEST_F(KitShape, BadBodyValuesAreRefused) {
  WarningCounter warnings;
  hkpRigidBody* b = addSphere(hkVector4(0, 0, 0), 0.5f);
  b->setMass(-3);
  b->setMass(3e-43f); // no usable inverse
  b->setMass(1e38f);  // its weight overflows
  b->setGravityFactor(1e38f);
  b->setFriction(std::nanf(""));
  b->setLinearDamping(-1);
  b->setMaxLinearVelocity(-5);
  b->setPosition(hkVector4(std::nanf(""), 0, 0));
  b->setLinearVelocity(hkVector4(INFINITY, 0, 0));
  b->setMotionType(static_cast<hkpMotion::MotionType>(42));
  EXPECT_EQ(warnings.count(), 10);
  EXPECT_EQ(b->getMass(), 1.0f);
  EXPECT_EQ(b->getFriction(), 0.5f);
  EXPECT_EQ(b->getPosition().x, 0.0f);
  EXPECT_EQ(b->getMotionType(), hkpMotion::MOTION_DYNAMIC);
  step();
  EXPECT_TRUE(b->getPosition().isOk3());
}
