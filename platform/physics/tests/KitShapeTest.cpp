#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "KitFixture.h"
#include "physics/kit/hkpCapsuleShape.h"
#include "physics/kit/hkpConvexVerticesShape.h"
#include "physics/kit/hkpCylinderShape.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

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
      {[] {
         // One triangle more than Bullet's tree can number (21 bits).
         std::vector<int> indices(3 * ((std::size_t(1) << 21) + 1));
         for (std::size_t i = 0; i < indices.size(); ++i)
           indices[i] = int(i % 3);
         return new hkpTriangleMeshShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::move(indices));
       },
       "more triangles than the shape holds"},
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

// The largest mesh the shape holds, 2^21 triangles (a grid of 1024 x 1024
// one-metre cells), is solid out to its last triangle, for rays (the wheels')
// and for contacts.
TEST_F(KitShape, TheLargestMeshIsSolidToItsLastTriangle) {
  constexpr int Cells = 1024;
  std::vector<hkVector4> vertices;
  vertices.reserve((Cells + 1) * (Cells + 1));
  for (int y = 0; y <= Cells; ++y)
    for (int x = 0; x <= Cells; ++x)
      vertices.emplace_back(float(x), float(y), 0.0f);
  std::vector<int> indices;
  indices.reserve(6 * Cells * Cells);
  for (int y = 0; y < Cells; ++y) {
    for (int x = 0; x < Cells; ++x) {
      const int v = y * (Cells + 1) + x;
      indices.insert(indices.end(), {v, v + 1, v + Cells + 2, v, v + Cells + 2, v + Cells + 1});
    }
  }
  WarningCounter warnings;
  auto* mesh = new hkpTriangleMeshShape(std::move(vertices), std::move(indices));
  ASSERT_FALSE(mesh->isEmpty());
  EXPECT_EQ(mesh->getNumTriangles(), 1 << 21);
  EXPECT_EQ(warnings.count(), 0);
  addBody(mesh, hkVector4(), hkpMotion::MOTION_FIXED);

  // The first cell's triangles and the last cell's, the last one of all
  // above its diagonal.
  for (const hkVector4& at :
       {hkVector4(0.7f, 0.2f, 0), hkVector4(0.2f, 0.7f, 0), hkVector4(Cells - 0.3f, Cells - 0.8f, 0),
        hkVector4(Cells - 0.8f, Cells - 0.3f, 0)}) {
    hkpWorldRayCastInput input;
    input.m_from.set(at.x, at.y, 5);
    input.m_to.set(at.x, at.y, -5);
    hkpWorldRayCastOutput hit;
    m_world->castRay(input, hit);
    ASSERT_TRUE(hit.hasHit()) << at.x << ", " << at.y;
    EXPECT_NEAR(hit.m_hitFraction, 0.5f, 1e-4f) << at.x << ", " << at.y;
  }
  hkpRigidBody* ball = addSphere(hkVector4(Cells - 0.8f, Cells - 0.3f, 2), 0.1f);
  step(120);
  EXPECT_NEAR(ball->getPosition().z, 0.1f, 0.01f);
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
