#pragma once
// The vehicles' world (the engine with the physics binding and the game's
// HavokManager) on a manual clock: every frame advances 1/60 s, steps physics
// and hands the queued impacts to their listeners, as the main tick does.
// Helpers build units out of the game's components.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "combat/VantelBulletPool.h"
#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/tests/UnitLogs.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokImpactSensor.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/tests/VehicleWorld.h"

class CombatWorld : public VehicleWorld {
protected:
  CombatWorld() : VehicleWorld("combat test") {}

  void SetUp() override {
    clock.install();
    VehicleWorld::SetUp();
    if (HasFatalFailure())
      return;
    VantelBulletPool = &pool;
    Vision::GetTimer()->Init();
  }
  void TearDown() override {
    VehicleWorld::TearDown();
    VantelBulletPool = nullptr;
    delete[] pool.elements;
    VManualClock::uninstall();
  }

  // Puts the build's data folder in front of the engine's when the build
  // made `file` (data-relative, one the test needs); whether it did.
  static bool useBuiltData(const char* file) {
    const bool built = std::filesystem::exists(std::string(TORVALEN_BUILD_DATA_DIR) + "/" + file);
    if (built)
      Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    return built;
  }
  // Takes the build's data folder away again after useBuiltData.
  static void leaveBuiltData(bool used) {
    if (used)
      Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }

  // Advances the clock and the engine timer (by one frame unless told).
  void tick(double seconds = Frame) {
    clock.advance(seconds);
    Vision::GetTimer()->Update();
  }
  // Whole frames: time, physics, impacts to their listeners, the main tick's
  // listeners, removals.
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      tick();
      module->RunPhysics(Frame);
      module->FetchPhysicsResults();
      HavokManager::dispatchImpacts();
      Vantel::fireWithoutData(Vantel::VantelCallback2);
      Vantel::fireWithoutData(Vantel::VantelCallback3);
      Vision::Game.ProcessMessageQueue();
    }
  }

  // A fixed slab whose top is at z = 0.
  VantelBaseEntity* ground() {
    VantelBaseEntity* g = entity(hkvVec3(0.0f, 100.0f, -1.0f));
    body(g, hkvVec3(200.0f, 400.0f, 2.0f), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::All);
    return g;
  }
  // A unit with a damageable of the maximum (mask: every type).
  VantelDamageable* damageable(VantelBaseEntity* owner, float maxDamage, int mask = 31) {
    auto* d = new VantelDamageable();
    d->mMaxDamage = maxDamage;
    d->mDamageBitmaskSetting = mask;
    d->updateDamageMask();
    d->mParticleDamageProzentTrigger = 25.0f;
    EXPECT_EQ(owner->AddComponent(d), 1);
    return d;
  }
  static VantelDamageInfoProperty* info(VantelBaseEntity* e) {
    VantelDamageInfoProperty* p = nullptr;
    VantelCompoundInterface::tryGetProperty(e->getCompoundInterface(), p);
    return p;
  }

  VManualClock clock;
  VMessageCapture capture{true};
  VantelBulletPoolArray pool;
};
