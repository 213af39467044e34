// The weapon turret: turning about the vertical axis within its range and
// speed, aiming freely, holding its guns' fire while the player is out of
// view (shared with a stunned AI of the same unit), and what it does
// without a carrier, a player or a direction.
#include <cmath>

#include "CombatWorld.h"
#include "combat/VantelShot.h"
#include "combat/VantelWeaponTurret.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelPlayerManager.h"

namespace {

// Each test gets a fresh fixture, so the player and entity pointers start out null in every
// TEST_F.
class WeaponTurretTest : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    // The turret finds the player through the global manager, so players registered by playerAt
    // are only visible while this points at the fixture's manager.
    VantelPlayerManager::sGlobalManager = &players;
  }
  void TearDown() override {
    // The world is taken down while the manager pointer is still set; only then is the global
    // cleared.
    Vision::DeInitWorld();
    VantelPlayerManager::sGlobalManager = nullptr;
    CombatWorld::TearDown();
  }
  // A carrier at the origin turned by `carrierYaw`, with the turret head
  // 1 m above it.
  VantelWeaponTurret* turret(float carrierYaw = 0.0f) {
    // Each call makes a new carrier and head and overwrites the fixture pointers, so every loop
    // case gets a turret resting at yaw 0. Earlier cases' entities stay in the world.
    carrier = entity(hkvVec3());
    carrier->SetOrientation(carrierYaw, 0.0f, 0.0f);
    head = entity(hkvVec3(0, 0, 1), carrier);
    auto* t = new VantelWeaponTurret();
    // Adding the component runs its set-up against the head's parent; the carrier-less test shows
    // what happens without one.
    EXPECT_EQ(head->AddComponent(t), 1);
    return t;
  }
  VantelTriggerShotInterfaceCaller* trigger() const {
    VantelTriggerShotInterfaceCaller* c = nullptr;
    // The caller is looked up on the carrier's compound, not the head's; the tests dereference it
    // unchecked and so rely on the turret having created it there.
    VantelCompoundInterface::tryGetInterfaceCaller(carrier->getCompoundInterface(), c);
    return c;
  }
  void playerAt(const hkvVec3& at) {
    // The player entity is made and registered as Player1 only once, so it is shared across loop
    // cases and later calls just move it.
    if (!player) {
      player = entity(at);
      players.initPlayer(PlayerNumber::Player1, player);
    }
    player->SetPosition(at);
  }
  // Local yaw, i.e. measured against the carrier, not the world.
  float yaw() const { return head->GetLocalOrientation().x; }

  VantelPlayerManager players;
  VantelBaseEntity* carrier = nullptr;
  VantelBaseEntity* head = nullptr;
  VantelBaseEntity* player = nullptr;
};

} // namespace

TEST_F(WeaponTurretTest, MadeInCodeItHasTheEditorsValues) {
  VantelWeaponTurret t;
  EXPECT_FLOAT_EQ(t.mShotAngleRange, 90.0f);
  EXPECT_FLOAT_EQ(t.mAnglePerSecond, 30.0f);
  EXPECT_FLOAT_EQ(t.mViewRange, 30.0f);
  EXPECT_TRUE(t.mFixedZPos);
  EXPECT_TRUE(t.mCanShootInAllDirections);
  EXPECT_FALSE(t.mUseViewRange);
}

TEST_F(WeaponTurretTest, TurnsItsFrontTowardsThePlayerAtItsSpeedOnTheShorterSide) {
  // The head's front is its local -x: at rest it looks along world -x.
  struct Case {
    const char* what;
    hkvVec3 target;
    float carrierYaw, dt, expectedYaw;
  };
  // At the default 30 degrees per second, dt 0.5 allows 15 degrees, so the 45-degree targets stop
  // at ±15. atan(1/20) ≈ 2.862 degrees is below one 30-degree step and is reached exactly. With
  // the carrier turned 180, the target (20, -20) lies where (-20, 20) would lie for an unturned
  // carrier, hence -15.
  const Case cases[] = {
      {"straight ahead: no turn", {-20, 0, 0}, 0, 1.0f, 0.0f},
      {"ahead and towards -y: yaw grows", {-20, -20, 0}, 0, 0.5f, 15.0f},
      {"ahead and towards +y: yaw falls", {-20, 20, 0}, 0, 0.5f, -15.0f},
      {"a small angle is reached in one step", {-20, -1, 0}, 0, 1.0f, 2.862f},
      {"measured in the carrier's frame", {20, -20, 0}, 180, 0.5f, -15.0f},
      {"height does not matter", {-20, -20, 15}, 0, 0.5f, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantelWeaponTurret* t = turret(c.carrierYaw);
    playerAt(c.target);
    t->update(c.dt);
    EXPECT_NEAR(yaw(), c.expectedYaw, 0.01f);
  }
}

TEST_F(WeaponTurretTest, ATurnPastItsRangeIsRefusedUntilTheTargetComesBack) {
  VantelWeaponTurret* t = turret();
  t->mShotAngleRange = 40.0f;
  t->mAnglePerSecond = 30.0f;
  playerAt(hkvVec3(-10, -30, 0)); // 71.6 degrees round
  // Target atan(30/10) ≈ 71.6 degrees away; one second allows 30, which is inside the 40-degree
  // range.
  t->update(1.0f);
  EXPECT_NEAR(yaw(), 30.0f, 0.01f);
  t->update(1.0f); // 60 would pass 40: the turret stays
  EXPECT_NEAR(yaw(), 30.0f, 0.01f);
  // Back straight ahead: 0.5 s at 30 degrees per second turns from 30 down to 15, so the refused
  // step left the turret able to move again.
  playerAt(hkvVec3(-20, 0, 0));
  t->update(0.5f);
  EXPECT_NEAR(yaw(), 15.0f, 0.01f);
}

TEST_F(WeaponTurretTest, HoldsTheGunsWhileThePlayerIsOutOfView) {
  struct Case {
    const char* what;
    BOOL useViewRange;
    BOOL fixedZ;
    hkvVec3 carrierAt;
    float distance;
    bool blocked;
  };
  const Case cases[] = {
      {"without a view range never", FALSE, TRUE, {}, 500.0f, false},
      {"at exactly the view range in view", TRUE, TRUE, {}, 30.0f, false},
      {"beyond it out of view", TRUE, TRUE, {}, 30.5f, true},
      // Measured from where the turret stands, also when it aims freely.
      {"aiming freely far from the origin, in view", TRUE, FALSE, {500, 0, 0}, 20.0f, false},
      {"aiming freely far from the origin, out of view", TRUE, FALSE, {500, 0, 0}, 40.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantelWeaponTurret* t = turret();
    carrier->SetPosition(c.carrierAt);
    t->mUseViewRange = c.useViewRange;
    t->mFixedZPos = c.fixedZ;
    // The player sits exactly `distance` along -x from the head, so the 30 and 30.5 cases straddle
    // the default view range of 30, and the boundary counts as in view.
    playerAt(head->GetPosition() + hkvVec3(-c.distance, 0, 0));
    t->update(1.0f / 60.0f);
    EXPECT_EQ(trigger()->block, c.blocked);
  }
}

TEST_F(WeaponTurretTest, AStunnedDriverOfTheSameUnitStaysBlockedWhenThePlayerComesIntoView) {
  VantelWeaponTurret* t = turret();
  t->mUseViewRange = TRUE;
  trigger()->setBlockedByStun(true);
  // 10 m away, well inside the view range, so only the stun can still be holding the guns.
  playerAt(hkvVec3(-10, 0, 1));
  t->update(0.1f);
  EXPECT_TRUE(trigger()->block);
  trigger()->setBlockedByStun(false);
  // With the player in view, clearing the stun alone releases the block.
  EXPECT_FALSE(trigger()->block);
}

TEST_F(WeaponTurretTest, WithoutACarrierItWarnsAndNeverMovesOrBlocks) {
  VantelBaseEntity* lone = entity(hkvVec3());
  auto* t = new VantelWeaponTurret();
  t->mUseViewRange = TRUE;
  ASSERT_EQ(lone->AddComponent(t), 1);
  // The warning is logged while AddComponent runs on an entity without a parent.
  EXPECT_TRUE(capture.saw("VantelWeaponTurret::init; Die Entity (ID: "));
  EXPECT_TRUE(capture.saw("benötig einen Parent"));
  EXPECT_FALSE(t->isActive());
  playerAt(hkvVec3(-500, -500, 0));
  // Even with the view range on and a player about 707 m off, five frames neither turn the entity
  // nor block its trigger caller.
  frame(5);
  EXPECT_FLOAT_EQ(lone->GetOrientation().x, 0.0f);
  VantelTriggerShotInterfaceCaller* c = nullptr;
  VantelCompoundInterface::tryGetInterfaceCaller(lone->getCompoundInterface(), c);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->block);
}

TEST_F(WeaponTurretTest, WithoutAPlayerOrADirectionItStaysPutAndFinite) {
  VantelWeaponTurret* t = turret();
  t->mUseViewRange = TRUE;
  // No player was ever registered in this fixture.
  frame(2); // nobody to aim at: out of view, no turn
  EXPECT_TRUE(trigger()->block);
  EXPECT_FLOAT_EQ(yaw(), 0.0f);
  for (BOOL fixedZ : {TRUE, FALSE}) {
    t->mFixedZPos = fixedZ;
    // A target straight above and one on the head itself give no horizontal direction; each
    // fixed-height mode must still leave a finite orientation.
    playerAt(head->GetPosition() + hkvVec3(0, 0, 5)); // straight above
    t->update(1.0f);
    playerAt(head->GetPosition()); // right on it
    t->update(1.0f);
    const hkvVec3 o = head->GetLocalOrientation();
    EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
  }
}

TEST_F(WeaponTurretTest, AimingFreelyPointsTheFrontAtTheTargetWithinTheRange) {
  struct Case {
    hkvVec3 target;
    float range, expectedYaw, expectedPitch;
  };
  // Yaw and pitch follow the 1 m head height: (-10, 0, 11) is 10 up over 10 ahead, i.e. 45
  // degrees. The tiny -y of the behind case picks the side the turn goes to, which ends at the +90
  // limit.
  const Case cases[] = {
      {{-10, 0, 1}, 90, 0, 0},       // ahead
      {{-10, -10, 1}, 90, 45, 0},    // ahead to the right
      {{-10, 0, 11}, 90, 0, 45},     // ahead and up: the front tips up
      {{10, -0.001f, 1}, 90, 90, 0}, // behind: clamped to the range
      {{-10, -10, 1}, 30, 30, 0},    // past a narrow range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.y << " " << c.target.z);
    VantelWeaponTurret* t = turret();
    t->mFixedZPos = FALSE;
    t->mShotAngleRange = c.range;
    playerAt(c.target);
    t->update(1.0f / 60.0f);
    EXPECT_NEAR(yaw(), c.expectedYaw, 0.05f);
    EXPECT_NEAR(head->GetLocalOrientation().y, c.expectedPitch, 0.05f);
    // The front-vector check runs only where the target is ahead and the range is not the limit.
    if (c.range >= 90.0f && c.target.x < 0.0f) {
      // The front (-x) looks at the target.
      const hkvVec3 front = -head->GetRotationMatrix().getColumn(0);
      hkvVec3 to = c.target - head->GetPosition();
      to.normalize();
      EXPECT_NEAR(front.dot(to), 1.0f, 1e-3f);
    }
  }
}

TEST_F(WeaponTurretTest, StartsAtRestAndGivesItsGunsItsVerticalRule) {
  carrier = entity(hkvVec3());
  head = entity(hkvVec3(0, 0, 1), carrier);
  // Started turned by 25 degrees so that the reset to rest on attaching the turret shows.
  head->SetLocalOrientation(hkvVec3(25, 0, 0));
  VantelBaseEntity* muzzle = entity(hkvVec3(-1, 0, 1), head);
  auto* shot = new VantelShot();
  // The shot is attached before the turret, so it already sits under the head when the turret is
  // added.
  ASSERT_EQ(muzzle->AddComponent(shot), 1);
  auto* t = new VantelWeaponTurret();
  t->mFixedZPos = FALSE;
  ASSERT_EQ(head->AddComponent(t), 1);
  EXPECT_FLOAT_EQ(head->GetLocalOrientation().x, 0.0f);
  // With free aiming the turret's guns are given a vertical velocity rule of 0.
  EXPECT_EQ(shot->mFixedVerticalVelocity, 0);
}

TEST_F(WeaponTurretTest, ItsArchiveKeepsItsValuesAndAnotherVersionIsFatal) {
  VSmartPtr<VantelWeaponTurret> saved = new VantelWeaponTurret();
  saved->mShotAngleRange = 150.0f;
  saved->mAnglePerSecond = 60.0f;
  saved->mViewRange = 45.0f;
  saved->mFixedZPos = FALSE;
  saved->mCanShootInAllDirections = FALSE;
  saved->mUseViewRange = TRUE;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    saved->Serialize(ar);
    ar.Close();
  }
  std::vector<unsigned char> bytes = out.GetData();
  VSmartPtr<VantelWeaponTurret> loaded = new VantelWeaponTurret();
  {
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    loaded->Serialize(ar);
    EXPECT_FALSE(ar.hasError());
  }
  EXPECT_FLOAT_EQ(loaded->mShotAngleRange, 150.0f);
  EXPECT_FLOAT_EQ(loaded->mAnglePerSecond, 60.0f);
  EXPECT_FLOAT_EQ(loaded->mViewRange, 45.0f);
  EXPECT_FALSE(loaded->mFixedZPos);
  EXPECT_FALSE(loaded->mCanShootInAllDirections);
  EXPECT_TRUE(loaded->mUseViewRange);

  // The version byte follows the component's own data.
  VMemoryOutStream prefix;
  {
    VArchive ar(&prefix);
    VSmartPtr<VantelWeaponTurret> plain = new VantelWeaponTurret();
    // Serializing just the engine base part of a default component measures how many bytes precede
    // the turret's version byte.
    plain->IVObjectComponent::Serialize(ar);
    ar.Close();
  }
  // Overwriting that byte with 4, a version other than the one written, must make loading fail and
  // log a fatal error.
  bytes[prefix.GetData().size()] = 4;
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  VSmartPtr<VantelWeaponTurret> old = new VantelWeaponTurret();
  old->Serialize(ar);
  EXPECT_TRUE(ar.hasError());
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden einer VantelWeaponTurret Komponente!"));
}
