// The secondary weapons: the pulse that hits the nearest units, the ray,
// the shield, the homing missile, the push and pull weapon and the drones,
// each on the smallest unit that shows its timing, victims and mends.
#include <cstring>
#include <filesystem>
#include <functional>

#include "WeaponWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageNearest.h"
#include "combat/VantelDamageOverTime.h"
#include "combat/VantelDamageRay.h"
#include "combat/VantelHomingMissile.h"
#include "combat/VantelPushNPullObjects.h"
#include "combat/VantelShield.h"
#include "combat/VantelShot.h"
#include "combat/VantelTriggerExplosion.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "framework/VantelHelper.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "vehicles/VantelFloatingObjectComponent.h"

namespace {

// Shoot category 1 is passed by trigger by default and set as mShootCategory on the shield and the
// drone launcher, so triggers reach those weapons.
constexpr int Secondary = 1;

class SecondaryWeaponsTest : public WeaponWorld {
protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    // The flag records whether the built game data is available; the shield and drone tests skip
    // without it, and TearDown hands it back.
    dataBuilt = useBuiltData("prefabs/props/bumper.vprefab");
    // The beams' effect, as the game's shader library declares it.
    const char* library = R"(<shaderlib><effect name="fx_additive_anim" shading="unlit" transparency="additive">
      <param name="AnimSpeed" value="1"/><param name="UVtiling" value="1,1"/></effect></shaderlib>)";
    // The shader library is loaded from text under the weapons library's name, so the beams'
    // additive effect can be resolved without the built data.
    Vision::Shaders.LoadShaderLibraryFromText("weapons.ShaderLib", library, std::strlen(library));
  }
  void TearDown() override {
    leaveBuiltData(dataBuilt);
    // The libraries are unloaded before the base TearDown, so the next test loads its own copy
    // again.
    Vision::Shaders.UnloadAllLibraries();
    WeaponWorld::TearDown();
  }
  // A live enemy with a body on the enemies' layer whose damage is logged.
  VantelBaseEntity* enemyUnit(const hkvVec3& at, DamageLog& log) {
    VantelBaseEntity* e = enemy(at, log);
    // A fixed body on the enemy vehicle layer makes the unit findable by the weapons' physics
    // queries.
    body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
    return e;
  }
  // The player's buggy with a weapon entity on it (the weapon's unit is the
  // buggy's).
  VantelBaseEntity* playerWeapon(const hkvVec3& at, int player = 0) {
    // The buggy is kept in the member buggy, because trigger and gauge are called on the buggy and
    // not on the weapon entity.
    buggy = entity(at);
    playerRecord(buggy, player);
    VantelBaseEntity* weapon = entity(at, buggy);
    // The buggy gets its compound interface here, so the weapon's unit (the buggy) has one for its
    // trigger caller and player record.
    VantelBaseEntity::findOrCreateCompoundInterface(buggy);
    return weapon;
  }
  static void trigger(VantelBaseEntity* unit, int category = Secondary) {
    VantelTriggerShotInterfaceCaller* caller = nullptr;
    // Nothing fires when the unit has no trigger caller registered.
    if (VantelCompoundInterface::tryGetInterfaceCaller(unit->getCompoundInterface(), caller))
      caller->callTriggerShot(category);
  }
  static float gauge(VantelBaseEntity* unit) {
    VantelPlayerProperty* p = nullptr;
    VantelCompoundInterface::tryGetProperty(unit->getCompoundInterface(), p);
    // The gauge reads -1 when the unit has no player property, which tells it apart from an empty
    // (0) gauge.
    return p ? p->displayValue : -1.0f;
  }

  bool dataBuilt = false;
  VantelBaseEntity* buggy = nullptr;
};

// --- damage nearest ------------------------------------------------------------------

TEST_F(SecondaryWeaponsTest, PulseHitsTheThreeNearestOncePerUnitWithTheShootersSource) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0), 1);
  auto* pulse = new VantelDamageNearest();
  pulse->mEffectTexture = "plainwhite.dds";
  ASSERT_EQ(weapon->AddComponent(pulse), 1);
  DamageLog logs[5];
  // The three nearest enemies lie at 2, 4 and 6 (indices 1, 3 and 2), so the expected hits below
  // are {0, 1, 1, 1, 0}.
  const float distances[5] = {8.0f, 2.0f, 6.0f, 4.0f, 9.0f};
  for (int i = 0; i < 5; ++i)
    enemyUnit(hkvVec3(distances[i], 0, 0), logs[i]);
  // A body without any take-damage listener is nearest but does not count.
  VantelBaseEntity* crate = entity(hkvVec3(1, 0, 0));
  body(crate, hkvVec3(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
  frame();
  trigger(buggy);
  EXPECT_EQ(pulse->getLastHitCount(), 3);
  const int expectedHits[5] = {0, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(int(logs[i].hits.size()), expectedHits[i]) << "enemy at " << distances[i];
    if (expectedHits[i]) {
      EXPECT_FLOAT_EQ(logs[i].hits[0].amount, 5.0f);
      // The hit source is the shooter's player number, 1, taken from the buggy's record and not
      // from the weapon entity.
      EXPECT_EQ(logs[i].hits[0].source, 1) << "the shooting player's number";
    }
  }
  EXPECT_FALSE(pulse->isReady());
  // One beam is drawn per unit hit.
  EXPECT_EQ(pulse->getBeamCount(), 3);
}

TEST_F(SecondaryWeaponsTest, PulseKeepsARunningDamageOverTimeAndCoolsDownWithTheGauge) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0));
  auto* pulse = new VantelDamageNearest();
  pulse->mEffectTexture = "plainwhite.dds";
  pulse->mCoolDown = 2.0f;
  ASSERT_EQ(weapon->AddComponent(pulse), 1);
  DamageLog log;
  VantelBaseEntity* target = enemyUnit(hkvVec3(3, 0, 0), log);
  frame();
  pulse->execute();
  VantelDamageOverTime* dot = target->Components().GetComponentOfType<VantelDamageOverTime>();
  ASSERT_NE(dot, nullptr);
  // The lasting damage the pulse attaches to its target ticks every 0.5 s for 2 damage.
  EXPECT_FLOAT_EQ(dot->mDamageInterval, 0.5f);
  EXPECT_FLOAT_EQ(dot->mDamageOverTime, 2.0f);
  // The gauge falls from 1 to 0 over the cooldown; then it fires again.
  float previous = 1.01f;
  int frames = 0;
  // The loop is capped at 200 frames so that a pulse which never gets ready fails the test instead
  // of hanging; with a 2 s cool-down it should end after about 120 frames.
  while (!pulse->isReady() && frames < 200) {
    pulse->update(Frame);
    const float g = gauge(buggy);
    EXPECT_LE(g, previous);
    previous = g;
    ++frames;
  }
  EXPECT_NEAR(frames * Frame, 2.0f, 2 * Frame);
  EXPECT_NEAR(previous, 0.0f, 0.01f);
  dot->update(0.7f); // its own time runs on
  const float left = dot->getRemainingDuration();
  pulse->execute();
  // A second pulse on a unit that already has lasting damage keeps the same component and leaves
  // its remaining time untouched.
  EXPECT_EQ(target->Components().GetComponentOfType<VantelDamageOverTime>(), dot) << "not replaced";
  EXPECT_FLOAT_EQ(dot->getRemainingDuration(), left) << "not restarted";
}

TEST_F(SecondaryWeaponsTest, PulseWithoutTextureOrTargetsAndAnEnemysPulse) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0));
  // Player number -1 turns the buggy into an enemy's, so the hit source becomes
  // DamageType::NoPlayerSource.
  playerRecord(buggy, -1); // an enemy's weapon
  auto* pulse = new VantelDamageNearest();
  pulse->mParticlesNoHit = "particles/pulse_miss.xml";
  ASSERT_EQ(weapon->AddComponent(pulse), 1);
  frame();
  pulse->execute();
  // With no unit in reach the pulse stays ready and plays its miss particles.
  EXPECT_TRUE(pulse->isReady()) << "a miss keeps it ready";
  DamageLog log;
  VantelBaseEntity* target = enemyUnit(hkvVec3(3, 0, 0), log);
  frame();
  pulse->execute();
  ASSERT_EQ(log.hits.size(), 1u);
  EXPECT_EQ(log.hits[0].source, DamageType::NoPlayerSource);
  // Without mEffectTexture no beam is made, and without a beam no lasting damage is attached,
  // though the direct hit still lands.
  EXPECT_EQ(target->Components().GetComponentOfType<VantelDamageOverTime>(), nullptr) << "no beam, no lasting damage";
  EXPECT_EQ(pulse->getBeamCount(), 0);
}

// --- ray -----------------------------------------------------------------------------

TEST_F(SecondaryWeaponsTest, RayDamagesEveryUnitAlongItByTheSecondAndNeverItsOwn) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 1));
  // The buggy's own body lies on the player vehicle layer, while the ray uses the player shot
  // layer, and the own log must stay empty.
  body(buggy, hkvVec3(2, 2, 2), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::PlayerVehicle);
  auto* ray = new VantelDamageRay();
  ray->mCollisionLayer = CollisionLayer::PlayerShot;
  ASSERT_EQ(weapon->AddComponent(ray), 1);
  DamageLog nearLog, farLog;
  enemyUnit(hkvVec3(10, 0, 1), nearLog);
  enemyUnit(hkvVec3(20, 0, 1), farLog);
  DamageLog own;
  logDamage(buggy, own);
  frame();
  trigger(buggy);
  EXPECT_TRUE(ray->isRayActive());
  for (int i = 0; i < 30; ++i)
    ray->update(Frame);
  EXPECT_FALSE(ray->isRayActive());
  EXPECT_NEAR(nearLog.total(), 0.2f, 0.02f);
  EXPECT_NEAR(farLog.total(), 0.2f, 0.02f);
  EXPECT_TRUE(own.hits.empty());
  EXPECT_TRUE(ray->isCoolingDown());
  trigger(buggy);
  EXPECT_FALSE(ray->isRayActive()) << "no shot during the cooldown";
  EXPECT_GT(gauge(buggy), 0.0f);
  // At most 70 further frames, for a cool-down of a bit over a second; the loop stops as soon as
  // the cool-down ends.
  for (int i = 0; i < 70 && ray->isCoolingDown(); ++i)
    ray->update(Frame);
  EXPECT_FALSE(ray->isCoolingDown());
  // At the end of the cool-down the gauge is exactly 0.
  EXPECT_FLOAT_EQ(gauge(buggy), 0.0f) << "the HUD shows the weapon ready";
}

TEST_F(SecondaryWeaponsTest, RayNeverPointsUpwards) {
  struct Case {
    hkvVec3 euler;
    bool flattened;
  } cases[] = {{hkvVec3(0, -30, 0), true}, {hkvVec3(0, 30, 0), false}, {hkvVec3(45, 0, 0), false}};
  for (const Case& c : cases) {
    VantelBaseEntity* weapon = entity(hkvVec3());
    weapon->SetOrientation(c.euler);
    auto* ray = new VantelDamageRay();
    ASSERT_EQ(weapon->AddComponent(ray), 1);
    const hkvVec3 facing = weapon->GetDirection();
    const hkvVec3 d = ray->rayDirection();
    // The test checks whichever way the facing points: a pitch of -30 makes it point upwards, and
    // only then is z zeroed. x is kept, so the flattened direction is shorter than 1.
    if (facing.z > 0.0f) {
      EXPECT_TRUE(c.flattened);
      EXPECT_FLOAT_EQ(d.z, 0.0f);
      EXPECT_FLOAT_EQ(d.x, facing.x) << "not renormalised";
    } else {
      EXPECT_FALSE(c.flattened);
      EXPECT_FLOAT_EQ(d.z, facing.z);
    }
  }
}

// --- shield --------------------------------------------------------------------------

TEST_F(SecondaryWeaponsTest, ShieldLastsItsLifeThenCoolsDownAndRemovalEndsItAtOnce) {
  if (!dataBuilt)
    GTEST_SKIP() << "the game's data is not built";
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0));
  auto* shield = new VantelShield();
  shield->mShootCategory = Secondary;
  shield->mShieldPrefab = "prefabs/props/bumper.vprefab";
  ASSERT_EQ(weapon->AddComponent(shield), 1);
  VantelPlayerProperty* record = playerRecord(buggy, 0);
  trigger(buggy);
  ASSERT_TRUE(shield->isShieldUp());
  EXPECT_FALSE(record->takesImpactDamage);
  trigger(buggy); // while up: nothing
  // Fifteen seconds less two frames: the shield is still up; three more frames take it past its 15
  // s life.
  for (int i = 0; i < 15 * 60 - 2; ++i)
    shield->update(Frame);
  EXPECT_TRUE(shield->isShieldUp());
  shield->update(3 * Frame);
  EXPECT_FALSE(shield->isShieldUp());
  // Lowering the shield gives the player back takesImpactDamage, which raising it had cleared.
  EXPECT_TRUE(record->takesImpactDamage);
  EXPECT_TRUE(shield->isCoolingDown());
  trigger(buggy);
  EXPECT_FALSE(shield->isShieldUp()) << "not during the cooldown";
  // Five seconds and two frames end the cool-down.
  for (int i = 0; i < 5 * 60 + 2; ++i)
    shield->update(Frame);
  EXPECT_FALSE(shield->isCoolingDown());
  trigger(buggy);
  ASSERT_TRUE(shield->isShieldUp());
  shield->update(1.0f);
  // removeShield ends the shield at once, after one of its 15 s, starts the cool-down and resets
  // the remaining time to the full 15 s.
  shield->removeShield();
  EXPECT_FALSE(shield->isShieldUp());
  EXPECT_TRUE(shield->isCoolingDown());
  EXPECT_FLOAT_EQ(shield->getRemainingShieldTime(), 15.0f) << "reset for the next shield";
}

TEST_F(SecondaryWeaponsTest, AShieldPrefabThatMakesNothingLeavesThePlayerAsHeWas) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0));
  auto* shield = new VantelShield();
  shield->mShootCategory = Secondary;
  shield->mShieldPrefab = "prefabs/none_such.vprefab";
  ASSERT_EQ(weapon->AddComponent(shield), 1);
  VantelPlayerProperty* record = playerRecord(buggy, 0);
  trigger(buggy);
  // A prefab that spawns nothing leaves the shield down and the player's impact damage unchanged.
  EXPECT_FALSE(shield->isShieldUp());
  EXPECT_TRUE(record->takesImpactDamage);
}

// --- homing missile -----------------------------------------------------------------

class HomingMissileTest : public SecondaryWeaponsTest {
protected:
  // A missile at its launch point; with a climb of 0 it locks on at once.
  VantelHomingMissile* missile(const hkvVec3& at, float climb = 12.0f) {
    missileEntity = entity(at);
    // A light dynamic body on the player shot layer, so the missile can be steered and its
    // velocity read.
    body(missileEntity, hkvVec3(0.3f, 0.3f, 0.3f), hkpMotion::MOTION_DYNAMIC, 5.0f, CollisionLayer::PlayerShot);
    auto* m = new VantelHomingMissile();
    m->mTemporaryTargetHeight = climb;
    EXPECT_EQ(missileEntity->AddComponent(m), 1);
    return m;
  }
  VantelBaseEntity* missileEntity = nullptr;
};

TEST_F(HomingMissileTest, ClimbHeightIsTakenOncePerLaunchAndLocksTwoBelowIt) {
  VantelHomingMissile* m = missile(hkvVec3(0, 0, 5));
  // The climb height is the launch z plus the climb: 5 + 12 = 17.
  EXPECT_FLOAT_EQ(m->getClimbHeight(), 17.0f);
  m->onStart();
  EXPECT_FLOAT_EQ(m->getClimbHeight(), 17.0f) << "a second start does not add again";
  missileEntity->SetPosition(hkvVec3(0, 0, 14.9f));
  // Lock-on comes at two below the climb height: 14.9 is short of 15, and 15 locks.
  m->update(Frame);
  EXPECT_FALSE(m->isLockedOn());
  missileEntity->SetPosition(hkvVec3(0, 0, 15.0f));
  m->update(Frame);
  EXPECT_TRUE(m->isLockedOn());
}

TEST_F(HomingMissileTest, LockedOnWithoutATargetItDives) {
  VantelHomingMissile* m = missile(hkvVec3(0, 0, 20), 0.0f);
  for (int i = 0; i < 30; ++i)
    frame();
  // With a climb of 0 it locks at once; with no enemies in the world there is no target, and the
  // velocity turns downwards.
  EXPECT_TRUE(m->isLockedOn());
  EXPECT_EQ(m->getTarget(), nullptr);
  auto* rb = missileEntity->Components().GetComponentOfType<VantelHavokRigidBody>();
  EXPECT_LT(rb->GetLinearVelocity().z, 0.0f);
}

TEST_F(HomingMissileTest, ChasesALiveTargetNeverBelowItsFloorAndTheSameSeedPicksTheSame) {
  auto picks = [&](int seed) {
    // The global seed is set before each launch, so two launches with 42 should pick the same ten
    // targets; the missile is removed after each run.
    VantelHelper::sfrandGlobalSeed = seed;
    std::vector<VantelBaseEntity*> targets;
    VantelHomingMissile* m = missile(hkvVec3(0, 0, 20), 0.0f);
    for (int i = 0; i < 10; ++i) {
      m->update(Frame);
      targets.push_back(m->getTarget());
    }
    missileEntity->Remove();
    return targets;
  };
  DamageLog a, b, c;
  enemyUnit(hkvVec3(10, 0, 1), a);
  enemyUnit(hkvVec3(-10, 0, 1), b);
  enemyUnit(hkvVec3(0, 10, 1), c);
  const std::vector<VantelBaseEntity*> first = picks(42);
  EXPECT_EQ(picks(42), first);
  for (VantelBaseEntity* t : first)
    EXPECT_NE(t, nullptr);
  // Chasing from below the floor: put back to the target's height at most 3.
  VantelHomingMissile* m = missile(hkvVec3(0, 0, 20), 0.0f);
  m->update(Frame);
  ASSERT_NE(m->getTarget(), nullptr);
  // The targets lie at z 1; a missile put at 0.2 is lifted to 1.0 while chasing and stays locked
  // on.
  missileEntity->SetPosition(hkvVec3(1, 1, 0.2f));
  m->update(Frame);
  EXPECT_FLOAT_EQ(missileEntity->GetPosition().z, 1.0f);
  EXPECT_TRUE(m->isLockedOn());
}

// --- push and pull -------------------------------------------------------------------

TEST_F(SecondaryWeaponsTest, PushFallsOffLinearlyWithNoForceAtTheCentre) {
  // The weapon is only a plain object here and is never added to an entity; forceAt is computed
  // directly.
  VantelPushNPullObjects p;
  p.mDistance = 50.0f;
  p.mStrength = 100.0f;
  struct Case {
    float distance, normMass, mass, force;
  } cases[] = {
      {0.0f, -1, 1, 0.0f},         // no direction at the owner's own position
      {25.0f, -1, 1, 100000.0f * 0.5f},
      {50.0f, -1, 1, 0.0f},        // at the reach
      {60.0f, -1, 1, 0.0f},
      {25.0f, 10, 20, 200000.0f * 0.5f}, // twice the norm mass: twice the force
      {25.0f, 10, 5, 50000.0f * 0.5f},
  };
  for (const Case& c : cases) {
    p.mNormMass = c.normMass;
    // Worked case: at 25 of the 50 reach the falloff is 0.5, giving half of 100000. With norm mass
    // 10, a mass of 20 doubles the force and a mass of 5 halves it.
    const hkvVec3 f = p.forceAt(hkvVec3(c.distance, 0, 0), c.mass, 1.0f);
    EXPECT_NEAR(f.x, c.force, 1.0f) << "distance " << c.distance << " mass " << c.mass;
    // A NaN compares unequal to itself, so this catches the zero-length direction at distance 0.
    EXPECT_TRUE(f.x == f.x) << "no NaN";
  }
}

TEST_F(SecondaryWeaponsTest, PushKeepsItsVictimsCannotRetriggerAndSparesItsOwnBuggy) {
  VantelBaseEntity* weapon = playerWeapon(hkvVec3(0, 0, 0));
  body(buggy, hkvVec3(2, 2, 2), hkpMotion::MOTION_DYNAMIC, 100.0f, CollisionLayer::PlayerVehicle);
  // The buggy is listed among the enemies, yet its velocity must stay 0 after the push.
  levels.addEnemy(buggy); // even listed among the enemies it is spared
  auto* push = new VantelPushNPullObjects();
  push->mMode = VantelPushNPullObjects::NearestEnemies;
  ASSERT_EQ(weapon->AddComponent(push), 1);
  DamageLog log;
  VantelBaseEntity* victim = enemy(hkvVec3(10, 0, 0), log);
  body(victim, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 1000.0f, CollisionLayer::EnemyVehicle);
  trigger(buggy);
  EXPECT_TRUE(push->isActive());
  // The victims are counted at the trigger; the enemy added later and the second trigger leave the
  // count at 2.
  EXPECT_EQ(push->getVictimCount(), 2);
  DamageLog lateLog;
  enemy(hkvVec3(5, 0, 0), lateLog);
  trigger(buggy);
  EXPECT_EQ(push->getVictimCount(), 2) << "victims are those of the trigger";
  // Ten physics steps; the push steps after each.
  for (int i = 0; i < 10; ++i) {
    module->RunPhysics(Frame);
    module->FetchPhysicsResults();
  }
  auto* victimBody = victim->Components().GetComponentOfType<VantelHavokRigidBody>();
  auto* ownBody = buggy->Components().GetComponentOfType<VantelHavokRigidBody>();
  // An enemy vehicle of a tonne 10 m away (a fifth of the reach) gets
  // 0.8 x 100 x 1000 x dt a step: 1.33 m/s faster every step.
  EXPECT_NEAR(victimBody->GetLinearVelocity().x, 13.3f, 0.5f);
  EXPECT_NEAR(ownBody->GetLinearVelocity().x, 0.0f, 1e-3f);
  // Thirty steps after the ten physics steps end the push.
  for (int i = 0; i < 30; ++i)
    push->step(Frame);
  EXPECT_FALSE(push->isActive());
  // A shot weapon's cooldown on the unit holds it back.
  playerRecord(buggy, 0)->displayValue = 0.5f;
  trigger(buggy);
  EXPECT_FALSE(push->isActive());
}

// --- drones ----------------------------------------------------------------------------

// Both players' buggies are keyed "buggy". The drones a drone module
// launches follow the buggy of the player who launched them and fire for
// that player: their rockets' blasts hurt in that player's name, so that
// their kills score for that player.
TEST_F(SecondaryWeaponsTest, DronesFollowAndFireForThePlayerWhoLaunchedThem) {
  if (!dataBuilt)
    GTEST_SKIP() << "the game's data is not built";
  DamageLog hurt1, hurt2;
  VantelBaseEntity* first = playerBuggy(PlayerNumber::Player1, hkvVec3(0, 0, 1), hurt1);
  VantelBaseEntity* second = playerBuggy(PlayerNumber::Player2, hkvVec3(20, 0, 1), hurt2);
  // Both buggies share the key "buggy", so the drones can only follow the right one through
  // whoever launched them.
  for (VantelBaseEntity* b : {first, second})
    b->SetEntityKey("buggy");
  // The drone module is a child of player 2's buggy, which makes that buggy its unit.
  VantelBaseEntity* module = entity(second->GetPosition() + hkvVec3(0, 0, 2), second);
  auto* launcher = new VantelShot();
  launcher->vsBulletPrefabName = "prefabs/bullets/drones_1.vprefab";
  launcher->mShootCategory = Secondary;
  launcher->mSecondaryCoolDown = 20.0f;
  ASSERT_EQ(module->AddComponent(launcher), 1);
  // Forty frames get past the launcher's first interval before it is triggered.
  frame(40); // past the gun's first interval
  trigger(second);
  ASSERT_EQ(launcher->getLastVolleySize(), 1);
  VisBaseEntity_cl* drones = Vision::Game.SearchEntity("drones_1");
  ASSERT_NE(drones, nullptr);
  auto* hover = drones->Components().GetComponentOfType<VantelFloatingObjectComponent>();
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(hover->getTarget(), second);
  // Each drone's gun fires for player 2.
  std::vector<VantelShot*> guns;
  // The search walks the drones' children recursively and collects every shot component found in
  // the formation.
  const std::function<void(VisObject3D_cl*)> findGuns = [&](VisObject3D_cl* o) {
    if (auto* gun = o->Components().GetComponentOfType<VantelShot>())
      guns.push_back(gun);
    for (int i = 0; i < o->GetNumChildren(); ++i)
      if (o->GetChild(i))
        findGuns(o->GetChild(i));
  };
  findGuns(drones);
  ASSERT_EQ(guns.size(), 2u);
  for (VantelShot* gun : guns)
    EXPECT_EQ(gun->bulletSource(), int(PlayerNumber::Player2));
  // The formation drifts after player 2's buggy, not player 1's.
  second->SetPosition(hkvVec3(60, 0, 1));
  // After 120 hover steps the formation has moved past x 40, towards player 2's buggy at 60 and
  // away from player 1's at 0.
  for (int i = 0; i < 120; ++i)
    hover->step(Frame);
  EXPECT_GT(drones->GetPosition().x, 40.0f);
  frame(120);
  // A rocket they fired blasts an enemy in player 2's name.
  VisBaseEntity_cl* rocket = Vision::Game.SearchEntity("bullet_drone_rocket");
  ASSERT_NE(rocket, nullptr) << "the drones fired";
  auto* blast = rocket->Components().GetComponentOfType<VantelTriggerExplosion>();
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->getSource(), int(PlayerNumber::Player2));
  DamageLog enemyLog;
  VantelBaseEntity* target = enemy(hkvVec3(100, 100, 1), enemyLog);
  body(target, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 1000.0f, CollisionLayer::EnemyVehicle);
  // The blast is set off directly at the target's position; the hit must name player 2 as its
  // source.
  blast->explode(target->GetPosition());
  ASSERT_FALSE(enemyLog.hits.empty());
  EXPECT_EQ(enemyLog.hits[0].source, int(PlayerNumber::Player2));
}

} // namespace
