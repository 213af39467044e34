// Wheel effect zones (ice, mud, water) change a buggy's wheels while it is
// inside, and the wheels' own dust trail gives way to the zone's effect.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "VehicleWorld.h"
#include "engine/file/VisFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelTriggerBox.h"
#include "players/VantelLevelInfoManager.h"
#include "testing/TempFolder.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelWheelEffectZone.h"

namespace {

class WheelEffectZoneTest : public VehicleWorld {
protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    std::filesystem::create_directories(data.path() / "particles");
    for (const char* name : {"particles/dust.xml", "particles/ice.xml", "particles/mud.xml"})
      std::ofstream(data.path() / name) << "<particleeffect><emitter rate=\"20\" lifetime=\"1\"/></particleeffect>";
    Vision::File.AddDataDirectory(data.str().c_str());
    levels.dustTrailEffect = "particles/dust.xml";
    VantelLevelInfoManager::sGlobalManager = &levels;
  }
  void TearDown() override {
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VehicleWorld::TearDown();
    Vision::File.RemoveDataDirectory(data.str().c_str());
  }
  VantelWheelEffectZone* zone(const char* effect, float friction, float damping) {
    VantelBaseEntity* e = entity(hkvVec3(0, 0, 0));
    EXPECT_EQ(e->AddComponent(new VantelTriggerBox()), 1);
    auto* z = new VantelWheelEffectZone();
    z->mParticleEffectFileName = effect;
    z->mFrictionFactor = friction;
    z->mAdditionalLinearDamping = damping;
    EXPECT_EQ(e->AddComponent(z), 1);
    return z;
  }
  // What the zone's box reports.
  static void enter(VantelWheelEffectZone* z, VisBaseEntity_cl* e) { report(z, e, true); }
  static void leave(VantelWheelEffectZone* z, VisBaseEntity_cl* e) { report(z, e, false); }
  static void report(VantelWheelEffectZone* z, VisBaseEntity_cl* e, bool entering) {
    auto* box = static_cast<VisTypedEngineObject_cl*>(z->GetOwner())->Components().GetComponentOfType<VantelTriggerBox>();
    VisCallback_cl& cb = entering ? box->enterCallback : box->leaveCallback;
    VantelBaseEntityDataObject data(&cb, e);
    cb.TriggerCallbacks(&data);
  }
  static const char* effectOf(VantelHavokWheelComponent* w) {
    VisParticleEffect_cl* e = w->getActiveDustEffect();
    return e ? e->GetEffectFileName() : "";
  }

  TempFolder data;
  VantelLevelInfoManager levels;
};

} // namespace

// Enter applies, leave resets, each only when switched on; leaving resets
// friction and damping even when entering changed nothing.
TEST_F(WheelEffectZoneTest, ApplyOnEnterResetOnLeave) {
  struct Case {
    BOOL onEnter, onLeave;
    float insideFriction, insideDamping, afterFriction, afterDamping;
  };
  const Case cases[] = {
      {TRUE, TRUE, 0.3f, 2.0f, 1.0f, 0.0f},
      {TRUE, FALSE, 0.3f, 2.0f, 0.3f, 2.0f},
      {FALSE, TRUE, 1.0f, 0.0f, 1.0f, 0.0f},
  };
  Buggy b = buggy(hkvVec3(0, 0, 1));
  ASSERT_NE(b.vehicle(), nullptr);
  VantelWheelEffectZone* ice = zone("particles/ice.xml", 0.3f, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "on enter " << c.onEnter << ", on leave " << c.onLeave);
    ice->mSetValuesOnEnter = c.onEnter;
    ice->mResetValuesOnLeave = c.onLeave;
    enter(ice, b.chassisEntity);
    for (VantelHavokWheelComponent* w : b.wheels)
      EXPECT_EQ(w->frictionMultiplier, c.insideFriction);
    EXPECT_EQ(b.chassis->extraLinearDamping, c.insideDamping);
    EXPECT_EQ(b.vehicle()->extraLinearDamping, c.insideDamping);
    leave(ice, b.chassisEntity);
    for (VantelHavokWheelComponent* w : b.wheels)
      EXPECT_EQ(w->frictionMultiplier, c.afterFriction);
    EXPECT_EQ(b.chassis->extraLinearDamping, c.afterDamping);
    // Clean slate for the next case.
    ice->mResetValuesOnLeave = TRUE;
    leave(ice, b.chassisEntity);
  }
}

// The zone's effect takes the place of the dust trail while inside; a zone
// without an effect gives the wheels their own trail back.
TEST_F(WheelEffectZoneTest, EffectsReplaceTheDustTrail) {
  Buggy b = buggy(hkvVec3(0, 0, 1));
  VantelHavokWheelComponent* w = b.wheels[0];
  ASSERT_NE(w->getOwnDustEffect(), nullptr);
  EXPECT_STREQ(effectOf(w), "particles/dust.xml");

  VantelWheelEffectZone* mud = zone("particles/mud.xml", 2.0f, 0.0f);
  VantelWheelEffectZone* plain = zone("", 0.8f, 0.0f);
  enter(mud, b.chassisEntity);
  EXPECT_STREQ(effectOf(w), "particles/mud.xml");
  EXPECT_EQ(w->getReplacementEffect(), w->getActiveDustEffect());
  EXPECT_EQ(w->getOwnDustEffect()->GetIntensity(), 0.0f);
  // Left wheels' effects are turned round.
  EXPECT_EQ(w->getActiveDustEffect()->GetOrientation().x, 180.0f);
  EXPECT_EQ(b.wheels[1]->getActiveDustEffect()->GetOrientation().x, 0.0f);
  VSmartPtr<VisParticleEffect_cl> mudEffect = w->getActiveDustEffect();

  enter(plain, b.chassisEntity);
  EXPECT_STREQ(effectOf(w), "particles/dust.xml");
  EXPECT_EQ(w->getReplacementEffect(), nullptr);
  EXPECT_TRUE(mudEffect->IsFinished());
  EXPECT_EQ(w->frictionMultiplier, 0.8f);

  enter(mud, b.chassisEntity);
  leave(mud, b.chassisEntity);
  EXPECT_EQ(w->getActiveDustEffect(), w->getOwnDustEffect());
  EXPECT_EQ(w->getReplacementEffect(), nullptr);
}

// Overlapping zones: every report acts on its own, so leaving the ice while
// still in the mud gives the wheels the defaults, not the mud's values.
TEST_F(WheelEffectZoneTest, LeavingOneOfTwoOverlappingZonesResets) {
  Buggy b = buggy(hkvVec3(0, 0, 1));
  VantelWheelEffectZone* ice = zone("particles/ice.xml", 0.3f, 0.0f);
  VantelWheelEffectZone* mud = zone("particles/mud.xml", 2.0f, 1.5f);
  enter(ice, b.chassisEntity);
  enter(mud, b.chassisEntity);
  EXPECT_EQ(b.wheels[2]->frictionMultiplier, 2.0f);
  EXPECT_STREQ(effectOf(b.wheels[2]), "particles/mud.xml");
  leave(ice, b.chassisEntity);
  EXPECT_EQ(b.wheels[2]->frictionMultiplier, 1.0f);
  EXPECT_EQ(b.chassis->extraLinearDamping, 0.0f);
  EXPECT_STREQ(effectOf(b.wheels[2]), "particles/dust.xml");
}

// Wheels below an intermediate child are reached; entities without a
// chassis are left alone.
TEST_F(WheelEffectZoneTest, NestedWheelsAndOtherEntities) {
  Buggy b = buggy(hkvVec3(0, 0, 1), false);
  VantelBaseEntity* axle = entity(hkvVec3(0, 1, 1), b.chassisEntity);
  VantelBaseEntity* hub = entity(hkvVec3(0.8f, 1, 1), axle);
  auto* wheel = new VantelHavokWheelComponent();
  ASSERT_EQ(hub->AddComponent(wheel), 1);
  VantelWheelEffectZone* ice = zone("", 0.3f, 2.0f);
  enter(ice, b.chassisEntity);
  EXPECT_EQ(wheel->frictionMultiplier, 0.3f);

  VantelBaseEntity* crate = entity(hkvVec3(5, 0, 0));
  VantelBaseEntity* crateWheel = entity(hkvVec3(5, 0, 0), crate);
  auto* loose = new VantelHavokWheelComponent();
  ASSERT_EQ(crateWheel->AddComponent(loose), 1);
  enter(ice, crate);
  EXPECT_EQ(loose->frictionMultiplier, 1.0f);
}

// The active trail sits below the wheel, moved by the offset in the wheel's
// frame, and follows the speed.
TEST_F(WheelEffectZoneTest, DustTrailFollowsTheWheel) {
  Buggy b = buggy(hkvVec3(0, 0, 1), true, false);
  VantelHavokWheelComponent* w = b.wheels[1];
  auto* info =
      VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(b.chassisEntity->getCompoundInterface());
  info->speed = 75.0f / 3.6f; // halfway to 150 km/h
  w->updatePose(hkvVec3(2, 3, 4), hkvMat3(), 0.0f, 0.0f);
  VisParticleEffect_cl* dust = w->getActiveDustEffect();
  ASSERT_NE(dust, nullptr);
  const hkvVec3 offset = static_cast<VisObject3D_cl*>(w->GetOwner())->GetRotationMatrix() * w->mOffsetVector;
  EXPECT_TRUE(dust->GetPosition().isEqual(hkvVec3(2, 3, 4 - 0.5f + 0.3f) + offset, 1e-4f));
  EXPECT_NEAR(dust->GetIntensity(), std::pow(0.5f, 2.25f), 1e-4f);
  info->airborne = 1;
  w->updatePose(hkvVec3(2, 3, 4), hkvMat3(), 0.0f, 0.0f);
  EXPECT_EQ(dust->GetIntensity(), 0.0f);

  // Without a level trail the wheel has none.
  levels.dustTrailEffect = "";
  w->onStop();
  w->onStart();
  EXPECT_EQ(w->getActiveDustEffect(), nullptr);
  EXPECT_TRUE(dust->IsFinished());
}
