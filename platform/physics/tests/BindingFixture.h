#pragma once
// The engine with the "vHavok" plug-in loaded and initialised, an
// application to step, and helpers to make entities with rigid bodies.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"

class BindingTest : public ::testing::Test {
protected:
  static constexpr float Frame = 1.0f / 60.0f;

  void SetUp() override {
    m_app = new VisionApp_cl("physics test");
    Vision::SetApplication(m_app);
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    module = vHavokPhysicsModule::GetInstance();
    ASSERT_NE(module, nullptr);
    beforeInit();
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  }
  void TearDown() override {
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::SetApplication(nullptr);
  }
  // Runs before the engine (and the world) comes up.
  virtual void beforeInit() {}

  // One application frame's physics.
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      module->RunPhysics(Frame);
      module->FetchPhysicsResults();
    }
  }

  VisBaseEntity_cl* entity(const hkvVec3& position) {
    return Vision::Game.CreateEntity("VisBaseEntity_cl", position);
  }
  // An entity with a box body (edge lengths `size`).
  vHavokRigidBody* boxBody(const hkvVec3& position, const hkvVec3& size, int motionType = 1, int layer = 0) {
    VisBaseEntity_cl* e = entity(position);
    auto* rb = new vHavokRigidBody();
    rb->InitBoxRb(size, hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{motionType, -1, -1.0f});
    rb->SetCollisionInfo(layer, 0, 0, 0);
    EXPECT_EQ(e->AddComponent(rb), 1);
    return rb;
  }
  static VisObject3D_cl* ownerOf(vHavokRigidBody* rb) { return static_cast<VisObject3D_cl*>(rb->GetOwner()); }

  VisionApp_cl* m_app = nullptr;
  vHavokPhysicsModule* module = nullptr;
};
