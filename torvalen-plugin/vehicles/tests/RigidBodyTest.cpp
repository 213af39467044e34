// The game's rigid body and impact sensor in a world with the game's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "VehicleWorld.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VLuaChunk.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "physics/kit/hkContactPoint.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpGroupFilter.h"
#include "players/VantelPhysicalProperty.h"
#include "scripting/VantelLUACallbackHelper.h"
#include "vehicles/VantelHavokImpactSensor.h"

namespace {

// Keeps a copy of each impact it is handed, in the order heard, so a test can read the first one's
// strength, entities and contact point once the frames are done.
struct ImpactLog : VantelImpactInterface {
  std::vector<VantelImpactInfo> heard;
  void onImpact(const VantelImpactInfo* impact) override { heard.push_back(*impact); }
};

class RigidBodyTest : public VehicleWorld {
protected:
  // A 1 m crate of 10 kg with an impact sensor, listened to.
  VantelBaseEntity* crate(const hkvVec3& at, float threshold, ImpactLog& log) {
    VantelBaseEntity* e = entity(at);
    body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
    auto* sensor = new VantelHavokImpactSensor();
    sensor->mImpactThreshold = threshold;
    EXPECT_EQ(e->AddComponent(sensor), 1);
    // AppendOnce lets the same log be registered once per entity, so each impact lands in `heard`
    // a single time.
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelImpactInterfaceCaller>(
        e->getCompoundInterface())
        ->listeners.AppendOnce(&log);
    return e;
  }
  // Frames with the main tick, which hands out the impacts.
  void tick(int frames) {
    // The callback is fired after every frame, so the contacts of that frame's step reach the log
    // before the next step; the boundary checks below fire it by hand in the same way.
    for (int i = 0; i < frames; ++i) {
      frame();
      Vantel::fireWithoutData(Vantel::VantelCallback3);
    }
  }
  // Reads the layer back from the Havok body's filter info, which is what the world's group filter
  // uses, rather than the component's stored field.
  static int layerOf(VantelHavokRigidBody* rb) {
    return hkpGroupFilter::getLayerFromFilterInfo(rb->GetHkRigidBody()->getCollisionFilterInfo());
  }

  VMessageCapture capture;
};

} // namespace

TEST_F(RigidBodyTest, LayerGravityAndSpeedLimits) {
  VantelBaseEntity* e = entity(hkvVec3(0, 0, 5));
  auto* rb = new VantelHavokRigidBody();
  rb->mGravityFactor = 0.5f;
  rb->mCollisionLayer = CollisionLayer::Custom;
  ASSERT_EQ(e->AddComponent(rb), 1);
  hkpRigidBody* hk = rb->GetHkRigidBody();
  ASSERT_NE(hk, nullptr);
  EXPECT_EQ(layerOf(rb), 26); // Custom is 15 + 11
  EXPECT_NEAR(hk->getGravityFactor(), 0.5f, 1e-3f);
  // The limits are the game's values: 83.333336 m/s is 300 km/h divided by 3.6, and 9.424778 rad/s
  // is 3π.
  EXPECT_NEAR(hk->getMaxLinearVelocity(), 83.333336f, 1e-4f);
  EXPECT_NEAR(hk->getMaxAngularVelocity(), 9.424778f, 1e-4f);
  EXPECT_EQ(VantelHavokRigidBody::VantelFromHkRigidBody(hk), rb);

  // `group` is the layer read back from the filter info and `stored` the value left in
  // mCollisionLayer after SetCollisionLayer with the name.
  struct Case {
    const char* name;
    int group;
    int stored;
  };
  // In every case the layer is the stored value plus 11, e.g. EnemyVehicle 2 → 13 and PlayerRam 14
  // → 25; "Custom" and an unknown name both leave 0 stored and so layer 11.
  const Case cases[] = {
      {"EnemyVehicle", 13, 2}, {"Custom", 11, 0}, {"NoSuchLayer", 11, 0}, {"PlayerRam", 25, 14}};
  for (const Case& c : cases) {
    rb->SetCollisionLayer(c.name);
    EXPECT_EQ(layerOf(rb), c.group) << c.name;
    EXPECT_EQ(rb->mCollisionLayer, c.stored) << c.name;
  }

  // Only game entities take it, once.
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  VString error;
  VSmartPtr<VantelHavokRigidBody> second = new VantelHavokRigidBody();
  EXPECT_FALSE(second->CanAttachToObject(plain, error));
  EXPECT_STREQ(error.AsChar(), "VantelHavokRigidBody can only be attached to VantelBaseEntity");
  // `e` already carries `rb`, so a second body is refused even on a game entity.
  EXPECT_FALSE(second->CanAttachToObject(e, error));
  EXPECT_STREQ(error.AsChar(), "Only one VantelHavokRigidBody can be attached to a VantelBaseEntity");
}

TEST_F(RigidBodyTest, PublishesItsMotionOnlyWhenAsked) {
  ground();
  VantelBaseEntity* e = entity(hkvVec3(0, 0, 0.5f));
  VantelHavokRigidBody* rb = body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
  auto* physical =
      VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(e->getCompoundInterface());
  ASSERT_EQ(rb->getPhysicalProperty(), physical);
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4(3, 4, 0));
  frame(2);
  // With `requested` still 0 the property keeps its zero values although the body was moving at 5
  // m/s (3, 4).
  EXPECT_EQ(physical->speed, 0.0f);
  EXPECT_EQ(physical->linearVelocity, hkvVec3(0, 0, 0));

  physical->requested = 1;
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4(3, 4, 0));
  // Asked for, one frame fills in the speed, a unit direction and a velocity whose length equals
  // that speed.
  frame();
  EXPECT_GT(physical->speed, 1.0f);
  EXPECT_NEAR(physical->velocityDirection.getLength(), 1.0f, 1e-4f);
  EXPECT_NEAR(physical->linearVelocity.getLength(), physical->speed, 1e-4f);

  // Standing still: speed 0 and no direction.
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4());
  rb->GetHkRigidBody()->setAngularVelocity(hkVector4());
  // With both velocities zeroed the body can sleep; there is no direction to normalise, and the
  // property is expected to hold the zero vector instead of a unit one.
  rb->GetHkRigidBody()->requestDeactivation();
  frame();
  EXPECT_EQ(physical->speed, 0.0f);
  EXPECT_EQ(physical->velocityDirection, hkvVec3(0, 0, 0));
}

TEST_F(RigidBodyTest, ImpactsFromContactsStrongEnough) {
  struct Case {
    const char* what;
    float threshold;
    bool onMesh; // level geometry instead of a game entity's body
    bool heard;
  };
  const Case cases[] = {
      {"a crate lands on a game entity's body", 2.0f, false, true},
      {"a crate lands on level geometry", 2.0f, true, true},
      {"too soft for the threshold", 1000.0f, false, false},
  };
  for (const Case& c : cases) {
    VisBaseEntity_cl* floorEntity = nullptr;
    VisStaticMeshInstance_cl* mesh = nullptr;
    if (c.onMesh) {
      mesh = new VisStaticMeshInstance_cl();
      // The 1 m thick box is set 0.5 m down so its top is at z = 0, where the contact position is
      // expected.
      ASSERT_TRUE(mesh->SetMeshFile("#box 40 40 1"));
      mesh->SetPosition(hkvVec3(0, 0, -0.5f));
      Vision::Game.registerSceneObject(mesh);
    } else {
      floorEntity = ground();
    }
    ImpactLog log;
    crate(hkvVec3(0, 0, 3), c.threshold, log);
    tick(90);
    if (!c.heard) {
      EXPECT_TRUE(log.heard.empty()) << c.what;
    } else {
      ASSERT_FALSE(log.heard.empty()) << c.what;
      const VantelImpactInfo& first = log.heard.front();
      EXPECT_GE(first.strength, c.threshold) << c.what;
      // On a mesh `floorEntity` stays null and `mesh` is set, on the ground the other way round,
      // so these two checks test both fields in every case.
      EXPECT_EQ(first.otherEntity, floorEntity) << c.what;
      EXPECT_EQ(first.staticMesh, mesh) << c.what;
      EXPECT_NEAR(first.contactPosition.z, 0.0f, 0.1f) << c.what;
    }
    // Clears the world so the next case's floor and crate start alone.
    Vision::DeInitWorld();
  }

  // The least strength that counts is the threshold itself: contacts handed
  // to the sensor as the world reports them, without a physics step between.
  ImpactLog log;
  VantelBaseEntity* floorEntity = ground();
  VantelBaseEntity* crateEntity = crate(hkvVec3(0, 0, 20), 2.0f, log);
  auto* sensor = crateEntity->Components().GetComponentOfType<VantelHavokImpactSensor>();
  // The default threshold is the 2.0 that `crate` is given here.
  EXPECT_EQ(VantelHavokImpactSensor().mImpactThreshold, 2.0f);
  hkpRigidBody* bodies[2] = {crateEntity->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody(),
                             floorEntity->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody()};
  struct Boundary {
    float separating; // negative while the bodies approach
    float threshold;
    bool queued;
  };
  // Strength is the separating velocity's size, and a contact counts when that size is at least
  // the threshold: -2 against 2 is queued, -1.999 is not, and 2.5 while parting is queued as well.
  const Boundary boundaries[] = {
      {-2.0f, 2.0f, true},    {-1.999f, 2.0f, false}, {2.5f, 2.0f, true}, // parting counts by its size
      {-30.0f, 30.0f, true},  {-29.99f, 30.0f, false},
  };
  for (const Boundary& b : boundaries) {
    SCOPED_TRACE(testing::Message() << b.separating << " against " << b.threshold);
    sensor->mImpactThreshold = b.threshold;
    // The crate, centred 20 m up and 1 m tall, has its bottom face at 19.5 m; the normal points
    // up.
    hkContactPoint point(hkVector4(0, 0, 19.5f), hkVector4(0, 0, 1), 0.0f);
    float separating = b.separating;
    hkpContactPointEvent event;
    event.m_bodies[0] = bodies[0];
    event.m_bodies[1] = bodies[1];
    event.m_contactPoint = &point;
    event.m_separatingVelocity = &separating;
    log.heard.clear();
    // The event goes straight to the sensor, and the callback fired next hands the queued impact
    // to the log.
    sensor->contactPointCallback(event);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    // Asserted, so `heard[0]` below is only read when an impact was queued.
    ASSERT_EQ(log.heard.size(), b.queued ? 1u : 0u);
    if (b.queued) {
      EXPECT_EQ(log.heard[0].strength, std::fabs(b.separating));
      EXPECT_EQ(log.heard[0].otherEntity, floorEntity);
      EXPECT_EQ(log.heard[0].sensorEntity, crateEntity);
    }
  }
}

TEST_F(RigidBodyTest, ASensorWhoseBodyWasRemovedStopsSafely) {
  // A level script can take the rigid body away (RemoveComponentOfType) and
  // leave the sensor on the entity; stopping and deleting the sensor later
  // must not reach the removed body.
  ground();
  ImpactLog log;
  VantelBaseEntity* e = crate(hkvVec3(0, 0, 3), 2.0f, log);
  auto* rb = e->Components().GetComponentOfType<VantelHavokRigidBody>();
  // The body is removed while the sensor stays on the entity, as a level script may do.
  ASSERT_EQ(e->RemoveComponent(rb), 1);
  tick(60);
  EXPECT_TRUE(log.heard.empty()); // no body, no contacts
  e->Remove();
  frame();
  // Removing the entity stops and deletes the sensor; a fatal message caught there fails the test.
  EXPECT_TRUE(capture.fatals.empty());
}

// A level script puts a crate's body to sleep and wakes it again through
// the game's script module.
TEST_F(RigidBodyTest, ScriptsPutTheBodyToSleepAndWakeIt) {
  VScriptManager scripts;
  // The global callback manager is created before the scripts start and deleted at the end, its
  // pointer set back to null for later tests.
  VantelLUACallbackHelper::createGlobalManager();
  ASSERT_TRUE(scripts.init());
  lua_State* L = scripts.GetMasterState();
  auto run = [L](const char* code) { return runLuaChunk(L, code); };
  {
    VantelBaseEntity* e = entity(hkvVec3(0, 0, 10));
    VantelHavokRigidBody* rb = body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
    // The body's proxy goes into the global `rb`, which the chunks below call methods on.
    LUA_PushObjectProxy(L, rb);
    lua_setglobal(L, "rb");
    frame();
    ASSERT_TRUE(rb->GetHkRigidBody()->isActive());
    EXPECT_EQ(run("rb:SetAsleep()"), "");
    EXPECT_FALSE(rb->GetHkRigidBody()->isActive());
    const float asleepAt = e->GetPosition().z;
    frame(10);
    EXPECT_FALSE(rb->GetHkRigidBody()->isActive()) << "asleep in mid-air, it does not fall";
    EXPECT_FLOAT_EQ(e->GetPosition().z, asleepAt);
    EXPECT_EQ(run("rb:WakeUp()"), "");
    EXPECT_TRUE(rb->GetHkRigidBody()->isActive());
    frame(10);
    EXPECT_LT(e->GetPosition().z, asleepAt - 0.3f) << "awake, it falls";
    // The world is torn down inside the block, so its entities and the body behind `rb` are gone
    // before the script manager shuts down.
    Vision::DeInitWorld();
  }
  scripts.deInit();
  delete VantelLUACallbackHelper::sGlobalManager;
  VantelLUACallbackHelper::sGlobalManager = nullptr;
}

TEST_F(RigidBodyTest, NoImpactsWithPlainEngineEntitiesOrWithoutABody) {
  // A plain engine entity's body is no game entity.
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, -1));
  // A fixed 40 × 40 × 2 box on an entity 1 m down puts its top at z = 0, so the crate does land on
  // it, yet hears nothing.
  auto* rb = new vHavokRigidBody();
  rb->InitBoxRb(hkvVec3(40, 40, 2), hkvVec3(1, 1, 1),
                vHavokRigidBody::InitTemplate{hkpMotion::MOTION_FIXED, -1, 1});
  ASSERT_EQ(plain->AddComponent(rb), 1);
  ImpactLog log;
  crate(hkvVec3(0, 0, 3), 2.0f, log);
  tick(90);
  EXPECT_TRUE(log.heard.empty());

  // The sensor needs the rigid body first.
  VantelBaseEntity* bare = entity(hkvVec3());
  VSmartPtr<VantelHavokImpactSensor> sensor = new VantelHavokImpactSensor();
  VString error;
  // `bare` has no rigid body yet, so the sensor refuses it and names what it needs.
  EXPECT_FALSE(sensor->CanAttachToObject(bare, error));
  EXPECT_STREQ(
      error.AsChar(),
      "VantelHavokImpactSensor needs a VantelHavokRigidBody Component on the same VantelBaseEntity.");
}
