// The game's rigid body and impact sensor in a world with the game's values.
#include <gtest/gtest.h>

#include <cstring>

#include "VehicleWorld.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "physics/kit/hkpGroupFilter.h"
#include "players/VantelPhysicalProperty.h"
#include "vehicles/VantelHavokImpactSensor.h"

namespace {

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
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelImpactInterfaceCaller>(e->getCompoundInterface())
        ->listeners.AppendOnce(&log);
    return e;
  }
  // Frames with the main tick, which hands out the impacts.
  void tick(int frames) {
    for (int i = 0; i < frames; ++i) {
      frame();
      Vantel::fireWithoutData(Vantel::VantelCallback3);
    }
  }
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
  EXPECT_NEAR(hk->getMaxLinearVelocity(), 83.333336f, 1e-4f);
  EXPECT_NEAR(hk->getMaxAngularVelocity(), 9.424778f, 1e-4f);
  EXPECT_EQ(VantelHavokRigidBody::VantelFromHkRigidBody(hk), rb);

  struct Case {
    const char* name;
    int group;
    int stored;
  };
  const Case cases[] = {{"EnemyVehicle", 13, 2}, {"Custom", 11, 0}, {"NoSuchLayer", 11, 0}, {"PlayerRam", 25, 14}};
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
  EXPECT_FALSE(second->CanAttachToObject(e, error));
  EXPECT_STREQ(error.AsChar(), "Only one VantelHavokRigidBody can be attached to a VantelBaseEntity");
}

TEST_F(RigidBodyTest, PublishesItsMotionOnlyWhenAsked) {
  ground();
  VantelBaseEntity* e = entity(hkvVec3(0, 0, 0.5f));
  VantelHavokRigidBody* rb = body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
  auto* physical = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(e->getCompoundInterface());
  ASSERT_EQ(rb->getPhysicalProperty(), physical);
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4(3, 4, 0));
  frame(2);
  EXPECT_EQ(physical->speed, 0.0f);
  EXPECT_EQ(physical->linearVelocity, hkvVec3(0, 0, 0));

  physical->requested = 1;
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4(3, 4, 0));
  frame();
  EXPECT_GT(physical->speed, 1.0f);
  EXPECT_NEAR(physical->velocityDirection.getLength(), 1.0f, 1e-4f);
  EXPECT_NEAR(physical->linearVelocity.getLength(), physical->speed, 1e-4f);

  // Standing still: speed 0 and no direction.
  rb->GetHkRigidBody()->setLinearVelocity(hkVector4());
  rb->GetHkRigidBody()->setAngularVelocity(hkVector4());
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
      EXPECT_EQ(first.otherEntity, floorEntity) << c.what;
      EXPECT_EQ(first.staticMesh, mesh) << c.what;
      EXPECT_NEAR(first.contactPosition.z, 0.0f, 0.1f) << c.what;
    }
    Vision::DeInitWorld();
  }
}

TEST_F(RigidBodyTest, NoImpactsWithPlainEngineEntitiesOrWithoutABody) {
  // A plain engine entity's body is no game entity.
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, -1));
  auto* rb = new vHavokRigidBody();
  rb->InitBoxRb(hkvVec3(40, 40, 2), hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{hkpMotion::MOTION_FIXED, -1, 1});
  ASSERT_EQ(plain->AddComponent(rb), 1);
  ImpactLog log;
  crate(hkvVec3(0, 0, 3), 2.0f, log);
  tick(90);
  EXPECT_TRUE(log.heard.empty());

  // The sensor needs the rigid body first.
  VantelBaseEntity* bare = entity(hkvVec3());
  VSmartPtr<VantelHavokImpactSensor> sensor = new VantelHavokImpactSensor();
  VString error;
  EXPECT_FALSE(sensor->CanAttachToObject(bare, error));
  EXPECT_STREQ(error.AsChar(), "VantelHavokImpactSensor needs a VantelHavokRigidBody Component on the same VantelBaseEntity.");
}
