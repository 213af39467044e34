// The boost: charge, drain, the fresh press it needs, torvalen, and what it
// publishes for the chassis.
#include <gtest/gtest.h>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "vehicles/VantelBoost.h"
#include "vehicles/VantelBoostProperty.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class BoostTest : public ::testing::Test {
protected:
  void SetUp() override {
    unit = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    boost = new VantelBoost();
    ASSERT_EQ(unit->AddComponent(boost), 1);
    VantelCompoundInterface* compound = unit->getCompoundInterface();
    input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
    record = VantelCompoundInterface::getOrCreateProperty<VantelBoostProperty>(compound);
    torvalen = VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(compound);
  }
  void TearDown() override { Vision::DeInitWorld(); }

  // Updates until `done` holds (at most `limit` seconds); the seconds taken.
  template <class F> float runUntil(F done, float limit = 20.0f) {
    float t = 0.0f;
    while (!done() && t < limit) {
      boost->update(kFrame);
      t += kFrame;
    }
    return t;
  }
  void press() {
    input->boostWanted = 1;
    boost->update(kFrame);
  }
  void release() {
    input->boostWanted = 0;
    boost->update(kFrame);
  }

  VMessageCapture capture;
  VantelBaseEntity* unit = nullptr;
  VantelBoost* boost = nullptr;
  VantelInputProperty* input = nullptr;
  VantelBoostProperty* record = nullptr;
  VantelTorvalenProperty* torvalen = nullptr;
};

} // namespace

// With the editor's values (which a boost made in code has too): the empty
// charge of a new boost allows a boost after 0.8 s, fills in 4 s, and a
// full charge lasts 1.5 s of boosting.
TEST_F(BoostTest, ChargeAndDrainTimes) {
  EXPECT_FLOAT_EQ(boost->mMinChargePercent, 0.2f);
  // Pressing again and again: the first press after 0.8 s boosts.
  float ready = 0.0f;
  while (ready < 5.0f) {
    press();
    ready += kFrame;
    if (record->boosting)
      break;
    release();
    ready += kFrame;
  }
  EXPECT_NEAR(ready, 0.8f, 2 * kFrame);
  EXPECT_EQ(record->boostStarted, 1);
  boost->update(kFrame);
  EXPECT_EQ(record->boostStarted, 0) << "only in the update that starts it";
  EXPECT_EQ(record->recharging, 0);

  release();
  const float left = record->charge;
  boost->update(kFrame);
  EXPECT_EQ(record->recharging, 1);
  const float filled = kFrame + runUntil([&] { return record->recharging == 0; });
  EXPECT_NEAR(record->charge, 1.0f, 1e-6f);
  EXPECT_NEAR(filled, 4.0f * (1.0f - left), 2 * kFrame);

  press();
  ASSERT_EQ(record->boosting, 1);
  const float lasted = runUntil([&] { return record->boosting == 0; });
  EXPECT_NEAR(lasted, 1.5f, 2 * kFrame);
  EXPECT_FLOAT_EQ(record->charge, 0.0f);

  // Holding on through the empty charge does not boost again.
  runUntil([&] { return false; }, 5.0f);
  EXPECT_EQ(record->boosting, 0);
  EXPECT_NEAR(record->charge, 1.0f, 1e-6f);
  EXPECT_EQ(record->recharging, 0);
  release();
  press();
  EXPECT_EQ(record->boosting, 1);
}

// A button held since before the charge allowed a boost does not boost:
// every boost needs a fresh press.
TEST_F(BoostTest, AHeldButtonDoesNotBoost) {
  input->boostWanted = 1;
  runUntil([&] { return false; }, 1.0f);
  EXPECT_EQ(record->boosting, 0);
  release();
  press();
  EXPECT_EQ(record->boosting, 1);
}

// Letting go keeps what is left; a new press starts only above the minimum.
TEST_F(BoostTest, ReleaseKeepsTheChargeAndANewPressNeedsTheMinimum) {
  input->boostWanted = 0;
  runUntil([&] { return boost->getCharge() >= 1.0f; });
  press();
  runUntil([&] { return record->charge < 0.15f; });
  release();
  const float kept = record->charge;
  EXPECT_GT(kept, 0.1f);
  EXPECT_EQ(record->boosting, 0);
  boost->update(kFrame);
  EXPECT_EQ(record->recharging, 1);
  press();
  EXPECT_EQ(record->boosting, 0) << "below the minimum charge";
  release();
  runUntil([&] { return record->charge > 0.2f; });
  press();
  EXPECT_EQ(record->boosting, 1);
}

// Torvalen at 0 ends a running boost at once and empties the charge, and
// none starts without torvalen.
TEST_F(BoostTest, NoBoostWithoutTorvalen) {
  runUntil([&] { return boost->getCharge() >= 1.0f; });
  press();
  ASSERT_EQ(record->boosting, 1);
  torvalen->current = 0.0f;
  boost->update(kFrame);
  EXPECT_EQ(record->boosting, 0);
  EXPECT_FLOAT_EQ(record->charge, 0.0f);
  release();
  runUntil([&] { return boost->getCharge() >= 1.0f; });
  press();
  EXPECT_EQ(record->boosting, 0);
}

// Times of 0 empty or fill the charge at once instead of dividing by zero.
TEST_F(BoostTest, ZeroTimesAreGuarded) {
  boost->mCompleteBoostChargeTime = 0.0f;
  boost->mMaxBoostTime = 0.0f;
  press();
  EXPECT_EQ(record->boosting, 1);
  EXPECT_FLOAT_EQ(record->charge, 1.0f);
  boost->update(kFrame);
  EXPECT_EQ(record->boosting, 0);
  EXPECT_FLOAT_EQ(record->charge, 0.0f);
}

// The boost leaves its unit when the unit dies; its record is cleared.
TEST_F(BoostTest, LeavesItsUnitOnDeath) {
  runUntil([&] { return boost->getCharge() >= 1.0f; });
  press();
  VantelOnDieInterfaceCaller* onDie =
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
          unit->getCompoundInterface());
  onDie->callOnDie(0, 2);
  EXPECT_EQ(unit->Components().GetComponentOfType<VantelBoost>(), nullptr);
  EXPECT_EQ(record->boosting, 0);
  EXPECT_FLOAT_EQ(record->charge, 0.0f);

  // Only once per unit, only on game entities.
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  VSmartPtr<VantelBoost> refused = new VantelBoost();
  EXPECT_EQ(plain->AddComponent(refused), 0);
  EXPECT_TRUE(capture.saw("VantelBoost can only be attached to VantelBaseEntity"));
  ASSERT_EQ(unit->AddComponent(refused), 1);
  VSmartPtr<VantelBoost> second = new VantelBoost();
  EXPECT_EQ(unit->AddComponent(second), 0);
  EXPECT_TRUE(capture.saw("Only one VantelBoost can be attached to a VantelBaseEntity"));
}
