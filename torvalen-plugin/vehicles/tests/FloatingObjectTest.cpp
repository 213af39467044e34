// Hovering props follow the player's buggy (found again after a respawn),
// and thrown things turn along their flight.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "players/VantelPhysicalProperty.h"
#include "vehicles/VantelFloatingObjectComponent.h"

namespace {
class FloatingObjectTest : public VehicleWorld {
protected:
  VantelBaseEntity* keyed(const char* key, const hkvVec3& at) {
    VantelBaseEntity* e = entity(at);
    e->SetEntityKey(key);
    return e;
  }
  VantelFloatingObjectComponent* hover(VantelBaseEntity* e) {
    auto* f = new VantelFloatingObjectComponent();
    EXPECT_EQ(e->AddComponent(f), 1);
    return f;
  }
};
} // namespace

TEST_F(FloatingObjectTest, BobsAndDriftsAfterTheBuggy) {
  VantelBaseEntity* buggy = keyed("buggy", hkvVec3(10, 0, 50));
  VantelBaseEntity* prop = entity(hkvVec3(0, 0, 5));
  VantelFloatingObjectComponent* f = hover(prop);
  ASSERT_EQ(f->getTarget(), buggy);

  // 0.1 s: phase 1.5 rad, a fifth of the gap closed, height ignored.
  f->step(0.1f);
  EXPECT_NEAR(prop->GetPosition().x, 2.0f, 1e-4f);
  EXPECT_NEAR(prop->GetPosition().z, 5.0f + 3.0f * std::sin(1.5f), 1e-4f);
  // A frame of 0.8 s or more freezes the hover.
  const hkvVec3 before = prop->GetPosition();
  f->step(0.8f);
  EXPECT_EQ(prop->GetPosition(), before);
  // A long frame never carries it past the buggy.
  f->step(0.7f);
  EXPECT_NEAR(prop->GetPosition().x, 10.0f, 1e-4f);

  // The buggy dies and a new one spawns: the prop follows the new one.
  buggy->DisposeObject();
  Vision::Game.ProcessMessageQueue();
  VantelBaseEntity* respawned = keyed("buggy", hkvVec3(-10, 0, 0));
  f->step(0.1f);
  EXPECT_EQ(f->getTarget(), respawned);
  EXPECT_LT(prop->GetPosition().x, 10.0f);
}

TEST_F(FloatingObjectTest, WithoutABuggyItBobsInPlaceWithABoundedPhase) {
  VantelBaseEntity* prop = entity(hkvVec3(3, 4, 5));
  VantelFloatingObjectComponent* f = hover(prop);
  for (int i = 0; i < 6000; ++i)
    f->step(1.0f / 60.0f);
  EXPECT_EQ(prop->GetPosition().x, 3.0f);
  EXPECT_EQ(prop->GetPosition().y, 4.0f);
  EXPECT_LE(f->getPhase(), 360.0f + 1.0f);
  EXPECT_NEAR(prop->GetPosition().z, 5.0f + 3.0f * std::sin(f->getPhase()), 1e-3f);
}

TEST_F(FloatingObjectTest, OrientsToItsVelocity) {
  VantelBaseEntity* rock = entity(hkvVec3(0, 0, 0));
  auto* orient = new VantelOrientToVelocity();
  orient->mOffset = hkvVec3(10, 0, 0);
  ASSERT_EQ(rock->AddComponent(orient), 1);
  auto* physical =
      VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(rock->getCompoundInterface());
  EXPECT_EQ(physical->requested, 1);
  physical->linearVelocity = hkvVec3(0, 5, 0);
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  EXPECT_NEAR(rock->GetOrientation().x, 100.0f, 1e-3f); // +y is yaw 90, plus the offset
  physical->linearVelocity = hkvVec3(0.5f, 0, 0);
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  EXPECT_NEAR(rock->GetOrientation().x, 100.0f, 1e-3f);
}
