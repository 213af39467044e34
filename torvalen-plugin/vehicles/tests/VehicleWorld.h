#pragma once
// The engine with the physics binding, the game's HavokManager (world values,
// collision matrix, after-physics events) and helpers to build a ground and
// buggies out of the game's components, as the buggy prefab does.
#include <gtest/gtest.h>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokChassis.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokWheelComponent.h"
#include "vehicles/VantelhkpVehicleInstance.h"

class VehicleWorld : public ::testing::Test {
protected:
  static constexpr float Frame = 1.0f / 60.0f;

  explicit VehicleWorld(const char* appName = "vehicle test") : m_appName(appName) {}

  void SetUp() override {
    m_app = new VisionApp_cl(m_appName);
    Vision::SetApplication(m_app);
    m_havok = new HavokManager();
    HavokManager::sGlobalManager = m_havok;
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    module = vHavokPhysicsModule::GetInstance();
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
    HavokManager::setupCollisionGroups();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    HavokManager::sGlobalManager = nullptr;
    delete m_havok;
    Vision::SetApplication(nullptr);
  }

  // Physics frames; removed entities go at the end of each.
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      module->RunPhysics(Frame);
      module->FetchPhysicsResults();
      Vision::Game.ProcessMessageQueue();
    }
  }
  hkpWorld* world() const { return module->GetPhysicsWorld(); }

  VantelBaseEntity* entity(const hkvVec3& position, VisObject3D_cl* parent = nullptr) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", position));
    if (parent)
      e->AttachToParent(parent);
    return e;
  }
  // A game rigid body: a box of edge lengths `size`.
  VantelHavokRigidBody* body(VantelBaseEntity* owner, const hkvVec3& size, int motionType, float mass,
                             CollisionLayer::Enum layer) {
    auto* rb = new VantelHavokRigidBody();
    rb->mCollisionLayer = layer;
    rb->InitBoxRb(size, hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{motionType, -1, mass});
    EXPECT_EQ(owner->AddComponent(rb), 1);
    return rb;
  }
  // A fixed slab whose top is at z = 0, `length` metres along y from y = -20.
  VantelBaseEntity* ground(float length = 400.0f, float width = 200.0f) {
    VantelBaseEntity* g = entity(hkvVec3(0.0f, length * 0.5f - 20.0f, -1.0f));
    body(g, hkvVec3(width, length, 2.0f), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::All);
    return g;
  }

  // The buggy of the prefab: a 1000 kg chassis box with four wheels of
  // radius 0.5 on their child entities (front ones steer), driving along +y.
  struct Buggy {
    VantelBaseEntity* chassisEntity = nullptr;
    VantelHavokRigidBody* rigidBody = nullptr;
    VantelHavokChassis* chassis = nullptr;
    VantelHavokWheelComponent* wheels[4] = {};
    VantelhkpVehicleInstance* vehicle() const { return chassis ? chassis->getVehicle() : nullptr; }
    hkpRigidBody* hk() const { return rigidBody->GetHkRigidBody(); }
  };
  Buggy buggy(const hkvVec3& position, bool withWheels = true, bool withChassis = true) {
    Buggy b;
    b.chassisEntity = entity(position);
    b.rigidBody = body(b.chassisEntity, hkvVec3(1.6f, 2.6f, 0.6f), hkpMotion::MOTION_DYNAMIC, 1000.0f,
                       CollisionLayer::PlayerVehicle);
    if (withWheels) {
      const hkvVec3 at[4] = {
          {-0.8f, 1.0f, -0.1f}, {0.8f, 1.0f, -0.1f}, {-0.8f, -1.0f, -0.1f}, {0.8f, -1.0f, -0.1f}};
      for (int i = 0; i < 4; ++i) {
        VantelBaseEntity* w = entity(position + at[i], b.chassisEntity);
        auto* wheel = new VantelHavokWheelComponent();
        wheel->mAxle = i / 2;
        wheel->mSide = i % 2 == 0 ? VantelHavokWheelComponent::Left : VantelHavokWheelComponent::Right;
        wheel->mWheelSteerable = i < 2;
        wheel->vsDustTrail = "dust";
        EXPECT_EQ(w->AddComponent(wheel), 1);
        b.wheels[i] = wheel;
      }
    }
    if (withChassis) {
      b.chassis = new VantelHavokChassis();
      b.chassis->mKeepUprightForce = 0.0f;
      EXPECT_EQ(b.chassisEntity->AddComponent(b.chassis), 1);
    }
    return b;
  }

  const char* m_appName;
  VisionApp_cl* m_app = nullptr;
  HavokManager* m_havok = nullptr;
  vHavokPhysicsModule* module = nullptr;
};
