/*
 * Tests the collision toolkit's line traces against a fixed wall body in the physics world and a
 * box-bounded entity, and checks which one a trace reports depending on its behaviour flags and
 * the entity's trace accuracy. The fixture puts the wall's near face at x = 9.5 and the entity's
 * near face at x = 4.5, so a trace along +x from the origin reports one of these two distances.
 * `TraceLine` returns true when the line is free and fills a `VisTraceLineInfo_t` with hit,
 * distance, object and normal. `TraceLineEntities` traces against only the entities of a given
 * collection.
 */
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/core/VModule.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisEntityCollection_cl.h"
#include "physics/binding/VisCollisionToolkit_cl.h"
#include "physics/binding/VisTraceLineInfo_t.h"
#include "physics/kit/hkpBoxShape.h"

namespace {

// An entity one unit wide in every direction around its position.
class TraceTarget : public VisBaseEntity_cl {
  VTYPE_DECLARE(TraceTarget)
public:
  // The box reaches 0.5 toward the trace start, so the entity at x = 5 is met at 4.5 from the
  // origin, and the entity at x = 3 at 2.5.
  bool GetLocalBoundingBox(VBoundingBox& box) const override {
    box = VBoundingBox(hkvVec3(-0.5f, -0.5f, -0.5f), hkvVec3(0.5f, 0.5f, 0.5f));
    return true;
  }
};
// The name `CreateEntity` is given in the fixture and tests is this class's name.
VTYPE_IMPLEMENT(TraceTarget, VisBaseEntity_cl, &gEngineModule)

} // namespace

// Level geometry (a wall at x = 10) and a traced entity (at x = 5); a
// rigid-body component's body is not traced.
class BindingTraceLine : public BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    hkpRigidBodyCinfo ci;
    // Half extents 0.5, 5, 5 at x = 10 give a slab from x = 9.5 to 10.5 and from -5 to 5 in y and
    // z, so a line at z = 8 passes above it.
    auto* shape = new hkpBoxShape(hkVector4(0.5f, 5, 5), 0);
    ci.m_shape = shape;
    ci.m_position.set(10, 0, 0);
    ci.m_motionType = hkpMotion::MOTION_FIXED;
    // This layer and the tag set below mark the body as level geometry, and the geometry-only case
    // finds it at 9.5.
    ci.m_collisionFilterInfo = hkpGroupFilter::calcFilterInfo(vHavokPhysicsModule::StaticGeometryLayer);
    wall = new hkpRigidBody(ci);
    // The body holds its own reference to the shape, so the creation reference is released here.
    shape->removeReference();
    wall->setUserData(vHavokPhysicsModule::StaticGeometryTag);
    module->GetPhysicsWorld()->addEntity(wall);
    // The entity's box spans x = 4.5 to 5.5, between the origin and the wall.
    target = Vision::Game.CreateEntity("TraceTarget", hkvVec3(5, 0, 0));
    // The first case traces from 0 to 4 through this body's position at x = 2 and expects a free
    // line, and the all-objects case reports 4.5, not a nearer distance.
    boxBody(hkvVec3(2, 0, 0), hkvVec3(1, 1, 1), hkpMotion::MOTION_FIXED);
  }
  void TearDown() override {
    // The wall leaves the world before the fixture drops its own reference to it.
    module->GetPhysicsWorld()->removeEntity(wall);
    wall->removeReference();
    BindingTest::TearDown();
  }
  hkpRigidBody* wall = nullptr;
  VisBaseEntity_cl* target = nullptr;
};

TEST_F(BindingTraceLine, FreeOrBlocked) {
  const auto& tk = Vision::CollisionToolkit;
  struct Case {
    hkvVec3 from, to;
    int traceAccuracy;
    unsigned behaviour;
    bool free;
    float distance;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 0}, 1, VisCollisionToolkit_cl::TRACE_ALL, true, 0, "short of everything"},
      {{0, 0, 0},
       {20, 0, 0},
       0,
       VisCollisionToolkit_cl::TRACE_ALL,
       false,
       9.5f,
       "entity not traced: the wall"},
      {{0, 0, 0}, {20, 0, 0}, 1, VisCollisionToolkit_cl::TRACE_ALL, false, 4.5f, "entity first"},
      {{0, 0, 0}, {20, 0, 0}, 1, VisCollisionToolkit_cl::TRACE_STATIC_GEOMETRY, false, 9.5f, "geometry only"},
      {{0, 0, 0}, {20, 0, 0}, 1, VisCollisionToolkit_cl::TRACE_ENTITIES, false, 4.5f, "entities only"},
      {{0, 0, 8}, {20, 0, 8}, 1, VisCollisionToolkit_cl::TRACE_ALL, true, 0, "above everything"},
  };
  for (const Case& c : cases) {
    // The accuracy is set anew in every case because the entity is shared by all of them.
    target->SetTraceAccuracy(c.traceAccuracy);
    VisTraceLineInfo_t info;
    EXPECT_EQ(tk.TraceLine(c.from, c.to, c.behaviour, &info), c.free) << c.what;
    EXPECT_EQ(info.detected, !c.free) << c.what;
    if (!c.free) {
      // Free cases leave the distance unchecked.
      EXPECT_NEAR(info.distance, c.distance, 1e-3f) << c.what;
    }
  }
  // The final trace expects the hit to be the entity's face at x = 4.5, whose outward normal
  // points back toward the start at the origin.
  target->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX);
  VisTraceLineInfo_t info;
  tk.TraceLine(hkvVec3(0, 0, 0), hkvVec3(20, 0, 0), VisCollisionToolkit_cl::TRACE_ALL, &info);
  EXPECT_EQ(info.hitObject, target);
  EXPECT_EQ(info.normal, hkvVec3(-1, 0, 0));
}

// A trace against a chosen set of entities sees those alone: not the wall,
// not an entity outside the set, and not one in it whose tracing is off.
TEST_F(BindingTraceLine, AgainstChosenEntitiesOnly) {
  // Its box starts at x = 2.5, nearer to the origin than `target`, so when both are in the set it
  // is reported first.
  VisBaseEntity_cl* nearer = Vision::Game.CreateEntity("TraceTarget", hkvVec3(3, 0, 0));
  nearer->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX);
  target->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX);
  const auto& tk = Vision::CollisionToolkit;
  const hkvVec3 from(0, 0, 0), to(20, 0, 0);
  struct Case {
    std::vector<VisBaseEntity_cl*> set;
    int nearerAccuracy;
    VisBaseEntity_cl* hit;
    float distance;
    const char* what;
  } cases[] = {
      {{}, 1, nullptr, 0, "empty set: free, although the wall blocks the line"},
      {{target}, 1, target, 4.5f, "the farther entity alone"},
      {{target, nearer}, 1, nearer, 2.5f, "the nearest of the set"},
      {{target, nearer}, 0, target, 4.5f, "an entity whose tracing is off is passed over"},
  };
  for (const Case& c : cases) {
    // Tracing for `nearer` is switched per case, and the last case turns it off.
    nearer->SetTraceAccuracy(c.nearerAccuracy);
    VisEntityCollection_cl set(1);
    for (VisBaseEntity_cl* e : c.set)
      set.AppendEntry(e);
    VisTraceLineInfo_t info;
    // An empty collection gives a free result even though the wall lies on the line, which shows
    // this call sees only the listed entities.
    EXPECT_EQ(tk.TraceLineEntities(from, to, set, &info), c.hit == nullptr) << c.what;
    EXPECT_EQ(info.hitObject, c.hit) << c.what;
    if (c.hit)
      EXPECT_NEAR(info.distance, c.distance, 1e-3f) << c.what;
  }
  // A line away from them misses.
  VisEntityCollection_cl both;
  both.AppendEntry(target);
  both.AppendEntry(nearer);
  // The two boxes reach only 0.5 above z = 0, so the line at z = 8 misses both.
  EXPECT_TRUE(tk.TraceLineEntities(hkvVec3(0, 0, 8), hkvVec3(20, 0, 8), both));
  // This entity was created by the test and is removed here, and `target` stays with the fixture.
  nearer->Remove();
}
