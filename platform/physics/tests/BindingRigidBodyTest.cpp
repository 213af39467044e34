#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/VisVariableList_cl.h"
#include "physics/binding/VisPhysicsRaycastClosestResult_cl.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokSweepResult.h"

using BindingRigidBody = BindingTest;

namespace {
const hkvVec3 Unit(0.5f, 0.5f, 0.5f);
} // namespace

// A dynamic box falls onto a fixed floor; its entity follows the body after
// every fetch; the kit body knows its component.
TEST_F(BindingRigidBody, EntityFollowsBody) {
  vHavokRigidBody* floor = boxBody(hkvVec3(0, 0, -0.5f), hkvVec3(20, 20, 1), hkpMotion::MOTION_FIXED);
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 3), Unit);
  ASSERT_NE(box->GetHkRigidBody(), nullptr);
  EXPECT_EQ(vHavokRigidBody::FromHkRigidBody(box->GetHkRigidBody()), box);
  EXPECT_EQ(box->GetHkRigidBody()->getUserData() & 3u, 1u);
  EXPECT_EQ(vHavokRigidBody::FromHkRigidBody(nullptr), nullptr);
  frame(10);
  const hkvVec3 p = ownerOf(box)->GetPosition();
  EXPECT_LT(p.z, 3.0f);
  EXPECT_FLOAT_EQ(p.z, box->GetPosition().z);
  frame(110);
  EXPECT_NEAR(ownerOf(box)->GetPosition().z, 0.25f, 0.02f);
  EXPECT_EQ(ownerOf(floor)->GetPosition().z, -0.5f);
}

// Moving the entity explicitly moves the body (without a sweep); turning it
// turns the body.
TEST_F(BindingRigidBody, EntityMovesBody) {
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 3), Unit, hkpMotion::MOTION_KEYFRAMED);
  ownerOf(box)->SetPosition(hkvVec3(10, -4, 7));
  ownerOf(box)->SetOrientation(90, 0, 0);
  const hkVector4 p = box->GetHkRigidBody()->getPosition();
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, -4);
  EXPECT_FLOAT_EQ(p.z, 7);
  const hkVector4 x = box->GetHkRigidBody()->getRotation().rotate(hkVector4(1, 0, 0));
  EXPECT_NEAR(x.y, 1.0f, 1e-5f);
  // The component's own setters move the entity too.
  box->SetPosition(hkvVec3(1, 2, 3));
  EXPECT_EQ(ownerOf(box)->GetPosition(), hkvVec3(1, 2, 3));
  box->SetOrientation(hkvVec3(0, 0, 0));
  EXPECT_NEAR(ownerOf(box)->GetRotationMatrix().getColumn(0).x, 1.0f, 1e-5f);
}

// The component keeps its settings without a world; the body comes with the
// world and goes with it.
TEST_F(BindingRigidBody, BodyFollowsTheWorld) {
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 3), Unit, hkpMotion::MOTION_BOX_INERTIA, 7);
  box->SetMass(250);
  module->deInitService();
  EXPECT_EQ(box->GetHkRigidBody(), nullptr);
  EXPECT_EQ(box->GetMass(), 250.0f);
  module->initService(VisAppConfig_cl());
  ASSERT_NE(box->GetHkRigidBody(), nullptr);
  EXPECT_EQ(box->GetHkRigidBody()->getMass(), 250.0f);
  EXPECT_EQ(box->GetHkRigidBody()->getMotionType(), hkpMotion::MOTION_BOX_INERTIA);
  EXPECT_EQ(hkpGroupFilter::getLayerFromFilterInfo(box->GetHkRigidBody()->getCollisionFilterInfo()), 7);
}

// Disposed: after leaving the owner, and while the owner is being removed.
TEST_F(BindingRigidBody, DisposedTest) {
  vHavokRigidBody* a = boxBody(hkvVec3(0, 0, 3), Unit);
  vHavokRigidBody* b = boxBody(hkvVec3(5, 0, 3), Unit);
  VSmartPtr<vHavokRigidBody> keepA = a, keepB = b;
  EXPECT_FALSE(a->IsDisposed());
  static_cast<VisBaseEntity_cl*>(ownerOf(a))->Remove();
  EXPECT_TRUE(a->IsDisposed());
  b->DisposeObject();
  EXPECT_TRUE(b->IsDisposed());
  EXPECT_EQ(b->GetHkRigidBody(), nullptr);
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(a->GetHkRigidBody(), nullptr);
  EXPECT_EQ(module->GetPhysicsWorld()->getNumEntities(), 0);
}

// Collision information changed on a live body applies at once.
TEST_F(BindingRigidBody, CollisionInfoOnLiveBody) {
  module->SetGroupsCollision(2, 18, false);
  module->UpdateGroupsCollision();
  boxBody(hkvVec3(0, 0, -0.5f), hkvVec3(20, 20, 1), hkpMotion::MOTION_FIXED, 2);
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 0.3f), Unit, hkpMotion::MOTION_DYNAMIC, 11);
  frame(30);
  EXPECT_GT(box->GetPosition().z, 0.2f);
  box->SetCollisionInfo(18, 0, 0, 0);
  EXPECT_EQ(box->GetCollisionFilterInfo(), hkpGroupFilter::calcFilterInfo(18));
  frame(30);
  EXPECT_LT(box->GetPosition().z, -0.5f);
}

// Velocities, impulses and forces reach the body in the engine's units.
TEST_F(BindingRigidBody, MotionInEngineUnits) {
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 100), Unit);
  box->GetHkRigidBody()->setGravityFactor(0);
  box->SetLinearVelocity(hkvVec3(3, 0, 0));
  EXPECT_FLOAT_EQ(box->GetLinearVelocity().x, 3.0f);
  box->ApplyLinearImpulse(hkvVec3(0, 2, 0)); // mass 1
  EXPECT_FLOAT_EQ(box->GetLinearVelocity().y, 2.0f);
  box->ApplyForce(hkvVec3(0, 0, 60), 0.5f); // impulse 30
  EXPECT_FLOAT_EQ(box->GetLinearVelocity().z, 30.0f);
  box->SetLinearVelocity(hkvVec3());
  // A force for the next step only, whatever the frame does afterwards.
  box->ApplyForce(hkvVec3(120, 0, 0));
  box->ApplyForce(hkvVec3(60, 0, 0));
  EXPECT_FLOAT_EQ(box->GetLinearVelocity().x, 0.0f);
  frame(1);
  EXPECT_NEAR(box->GetLinearVelocity().x, 180.0f / 60.0f, 1e-4f);
  frame(5);
  EXPECT_NEAR(box->GetLinearVelocity().x, 3.0f, 1e-4f);
  box->SetAngularVelocity(hkvVec3(0, 0, 2));
  EXPECT_FLOAT_EQ(box->GetAngularVelocity().z, 2.0f);
}

// With a world scale of 100 (centimetres) gravity of 10 m/s^2 shows as
// 1000 engine units per second squared.
TEST_F(BindingRigidBody, WorldScale) {
  module->SetVisionWorldScale(100.0f);
  vHavokRigidBody* box = boxBody(hkvVec3(0, 0, 5000), hkvVec3(50, 50, 50));
  const float g = module->GetPhysicsWorld()->getGravity().z;
  frame(60);
  EXPECT_NEAR(box->GetLinearVelocity().z, g * 100.0f, 1.0f);
  EXPECT_NEAR(ownerOf(box)->GetPosition().z, box->GetPosition().z, 1e-2f);
  EXPECT_NEAR(box->GetHkRigidBody()->getPosition().z * 100.0f, box->GetPosition().z, 1e-2f);
  module->SetVisionWorldScale(1.0f);
}

// Pooled objects: parked (deactivated) at a far spot they stay there; put
// back and activated they fall again.
TEST_F(BindingRigidBody, DeactivateTeleportActivate) {
  boxBody(hkvVec3(0, 0, -0.5f), hkvVec3(20, 20, 1), hkpMotion::MOTION_FIXED);
  vHavokRigidBody* bullet = boxBody(hkvVec3(0, 0, 3), hkvVec3(0.1f, 0.1f, 0.1f));
  frame(5);
  bullet->Deactivate();
  ownerOf(bullet)->SetPosition(hkvVec3(0, 0, -2000));
  frame(30);
  EXPECT_FALSE(bullet->IsActive());
  EXPECT_EQ(ownerOf(bullet)->GetPosition().z, -2000.0f);
  EXPECT_EQ(bullet->GetPosition().z, -2000.0f);
  bullet->SetLinearVelocity(hkvVec3());
  bullet->SetPosition(hkvVec3(0, 0, 2));
  bullet->Activate();
  frame(90);
  EXPECT_NEAR(ownerOf(bullet)->GetPosition().z, 0.05f, 0.02f);
}

// Children are placed after their parents: each entity ends where its own
// body is.
TEST_F(BindingRigidBody, HierarchyFollowsBodies) {
  vHavokRigidBody* parent = boxBody(hkvVec3(0, 0, 10), Unit);
  vHavokRigidBody* child = boxBody(hkvVec3(3, 0, 10), Unit);
  ownerOf(child)->AttachToParent(ownerOf(parent));
  parent->GetHkRigidBody()->setGravityFactor(0);
  parent->SetLinearVelocity(hkvVec3(5, 0, 0));
  frame(30);
  EXPECT_NEAR(ownerOf(child)->GetPosition().z, child->GetPosition().z, 1e-4f);
  EXPECT_NEAR(ownerOf(child)->GetPosition().x, child->GetPosition().x, 1e-4f);
  EXPECT_NEAR(ownerOf(parent)->GetPosition().x, 2.5f, 0.01f);
  EXPECT_NEAR(child->GetPosition().x, 3.0f, 1e-4f); // its body did not move sideways
}

TEST_F(BindingRigidBody, ArchiveRoundTrip) {
  auto* rb = new vHavokRigidBody();
  VSmartPtr<vHavokRigidBody> keep = rb;
  rb->InitSphereRb(0.75f, 2.0f, vHavokRigidBody::InitTemplate{hkpMotion::MOTION_KEYFRAMED, -1, 40.0f});
  rb->SetCollisionInfo(13, 3, 2, 1);
  rb->SetFriction(0.9f);
  rb->SetLinearDamping(2.5f);
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    rb->Serialize(ar);
    ar.Close();
  }
  auto* copy = new vHavokRigidBody();
  VSmartPtr<vHavokRigidBody> keepCopy = copy;
  VMemoryInStream in(out.GetData().data(), out.GetSize());
  VArchive ar(&in);
  copy->Serialize(ar);
  EXPECT_FALSE(ar.hasError());
  EXPECT_EQ(copy->GetMotionType(), hkpMotion::MOTION_KEYFRAMED);
  EXPECT_EQ(copy->GetMass(), 40.0f);
  EXPECT_EQ(copy->GetCollisionFilterInfo(), hkpGroupFilter::calcFilterInfo(13, 3, 2, 1));
  EXPECT_EQ(copy->GetFriction(), 0.9f);
  EXPECT_EQ(copy->GetLinearDamping(), 2.5f);
  // Attached, it builds a sphere of radius 1.5.
  VisBaseEntity_cl* e = entity(hkvVec3(0, 0, 0));
  e->AddComponent(copy);
  ASSERT_NE(copy->GetHkRigidBody(), nullptr);
  EXPECT_EQ(copy->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::Sphere);
}

// A truncated archive or one of an unknown version is an archive error;
// nothing breaks and the settings stay as they were.
TEST_F(BindingRigidBody, BadArchives) {
  auto* rb = new vHavokRigidBody();
  VSmartPtr<vHavokRigidBody> keep = rb;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    rb->Serialize(ar);
    ar.Close();
  }
  std::vector<unsigned char> bytes = out.GetData();
  WarningCounter quiet;
  for (std::size_t cut : {std::size_t(3), bytes.size() - 1}) {
    auto* copy = new vHavokRigidBody();
    VSmartPtr<vHavokRigidBody> keepCopy = copy;
    copy->SetMass(7.0f);
    VMemoryInStream in(bytes.data(), cut);
    VArchive ar(&in);
    copy->Serialize(ar);
    EXPECT_TRUE(ar.hasError()) << cut;
    EXPECT_EQ(copy->GetMass(), 7.0f) << cut;
  }
}

// Editor variables describe the body of a component made from a scene.
TEST_F(BindingRigidBody, BodyFromVariables) {
  auto* rb = new vHavokRigidBody();
  const char* settings[][2] = {{"Shape_Type", "Capsule"},
                               {"Shape_Radius", "0.4"},
                               {"Shape_Height", "2"},
                               {"Havok_MotionType", "Fixed"},
                               {"Havok_CollisionLayer", "19"}};
  for (auto& s : settings)
    ASSERT_TRUE(VisVariableList_cl::findVariable(rb->GetTypeId(), s[0])->SetValue(rb, s[1])) << s[0];
  entity(hkvVec3(0, 0, 1))->AddComponent(rb);
  ASSERT_NE(rb->GetHkRigidBody(), nullptr);
  EXPECT_EQ(rb->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::Capsule);
  EXPECT_TRUE(rb->GetHkRigidBody()->isFixed());
  EXPECT_EQ(hkpGroupFilter::getLayerFromFilterInfo(rb->GetHkRigidBody()->getCollisionFilterInfo()), 19);
}

// Queued ray casts are done after the next step; the hit names the entity.
TEST_F(BindingRigidBody, QueuedRaycasts) {
  vHavokRigidBody* target = boxBody(hkvVec3(0, 0, 0), hkvVec3(2, 2, 2), hkpMotion::MOTION_FIXED, 2);
  VisPhysicsRaycastClosestResult_cl down, miss;
  down.Reset();
  down.vRayStart = hkvVec3(0, 0, 10);
  down.vRayEnd = hkvVec3(0, 0, 0);
  down.iCollisionBitmask = 2;
  miss = down;
  miss.vRayStart.x = miss.vRayEnd.x = 50;
  module->QueueRaycast(&down);
  module->QueueRaycast(&miss);
  EXPECT_FALSE(down.bFinished);
  module->RunPhysics(Frame / 2); // no step yet
  EXPECT_FALSE(down.bFinished);
  frame();
  ASSERT_TRUE(down.bFinished);
  ASSERT_TRUE(down.bHit);
  EXPECT_NEAR(down.closestHit.vImpactPoint.z, 1.0f, 1e-3f);
  EXPECT_NEAR(down.closestHit.vImpactNormal.z, 1.0f, 1e-4f);
  EXPECT_EQ(down.closestHit.pHitObject, target->GetOwner());
  EXPECT_TRUE(miss.bFinished);
  EXPECT_FALSE(miss.bHit);
}

// Sweeps report what the body would run into, whatever its motion (a fixed
// gun placed on the ground sweeps down onto it as a falling box does);
// dropping to the floor puts the body (and its entity) onto it.
TEST_F(BindingRigidBody, SweepAndDropToFloor) {
  boxBody(hkvVec3(0, 0, -0.5f), hkvVec3(20, 20, 1), hkpMotion::MOTION_FIXED);
  struct Case {
    const char* what;
    int motionType;
    float x;
  };
  for (const Case c : {Case{"dynamic", hkpMotion::MOTION_DYNAMIC, 0.0f}, Case{"fixed", hkpMotion::MOTION_FIXED, 3.0f},
                       Case{"keyframed", hkpMotion::MOTION_KEYFRAMED, 6.0f}}) {
    SCOPED_TRACE(c.what);
    vHavokRigidBody* box = boxBody(hkvVec3(c.x, 0, 10), Unit, c.motionType);
    vHavokSweepResult hits[2];
    ASSERT_EQ(module->PerformSweep(hits, 2, box, hkvVec3(0, 0, -1), 100), 1);
    EXPECT_NEAR(hits[0].m_fDistance, 10.0f - 0.25f, 0.02f);
    EXPECT_NEAR(hits[0].m_vNormal.z, 1.0f, 1e-3f);
    EXPECT_EQ(module->PerformSweep(hits, 2, box, hkvVec3(0, 0, 1), 100), 0);
    EXPECT_FALSE(module->DropToFloor(box, 2.0f));
    EXPECT_TRUE(module->DropToFloor(box));
    EXPECT_NEAR(ownerOf(box)->GetPosition().z, 0.25f, 0.02f);
    EXPECT_NEAR(box->GetPosition().z, 0.25f, 0.02f);
  }
}
