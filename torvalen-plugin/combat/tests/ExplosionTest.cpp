// Explosive entities and the burning areas they leave: the three triggers,
// the disarm after the first explosion, the bullet pool's re-arm, and the
// hazard manager's ticks, reach and record keeping.
#include "WeaponWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelHazardManager.h"
#include "combat/VantelTriggerExplosion.h"
#include "framework/VantelHelper.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

class ExplosionTest : public WeaponWorld {
protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    // The fixture's manager becomes the global one for each test, and TearDown clears the pointer
    // before the base teardown runs.
    VantelHazardManager::sGlobalManager = &hazards;
  }
  void TearDown() override {
    VantelHazardManager::sGlobalManager = nullptr;
    WeaponWorld::TearDown();
  }
  // An explosive entity; its explosion damages nothing unless told.
  VantelTriggerExplosion* explosive(VantelBaseEntity* at, int onImpact, float afterTime = 0.0f) {
    auto* t = new VantelTriggerExplosion();
    t->mTriggerOnImpact = onImpact;
    t->mTriggerAfterTime = afterTime;
    t->mCreateExplosion = FALSE;
    EXPECT_EQ(at->AddComponent(t), 1);
    return t;
  }
  // The impact is delivered straight to each onImpact listener; empty listener slots are skipped,
  // and an entity with no impact caller is left untouched.
  static void impact(VantelBaseEntity* sensor, bool staticHit, VisBaseEntity_cl* other = nullptr) {
    VantelImpactInfo info;
    info.sensorEntity = sensor;
    info.otherEntity = other;
    info.staticMesh = staticHit ? reinterpret_cast<VisStaticMeshInstance_cl*>(0x1) : nullptr;
    info.strength = 1.0f;
    VantelImpactInterfaceCaller* caller = nullptr;
    if (!VantelCompoundInterface::tryGetInterfaceCaller(sensor->getCompoundInterface(), caller))
      return;
    for (int i = 0; i < caller->listeners.GetLength(); ++i)
      if (VantelImpactInterface* l = caller->listeners[i])
        l->onImpact(&info);
  }
  VantelHazardManager::Hazard zone(const hkvVec3& centre, float radius, float perTick, float start,
                                   float duration, bool players, bool enemies) {
    VantelHazardManager::Hazard h;
    h.centre = centre;
    h.radius = radius;
    h.damagePerTick = perTick;
    h.nextTick = start;
    h.endTime = start + duration;
    h.interval = 0.1f;
    h.hitsPlayers = players;
    h.hitsEnemies = enemies;
    return h;
  }

  // The engine timer's time counts a frame's step from the next update on:
  // this moves it forward by exactly `seconds`.
  void advance(double seconds) {
    tick(seconds);
    tick(0.0);
  }

  VantelHazardManager hazards;
};

TEST_F(ExplosionTest, TimedTriggerExplodesWithinTwentyPercentOfItsDelay) {
  for (int seed : {1, 3521351, 77, 123456789}) {
    // Each seed gives the timer's random spread a different value; each run is capped at 20 s
    // (1200 frames).
    VantelHelper::sfrandGlobalSeed = seed;
    VantelBaseEntity* e = entity(hkvVec3(0, 0, 5));
    DeathLog deaths;
    logDeaths(e, deaths);
    VantelTriggerExplosion* t = explosive(e, VantelTriggerExplosion::NoImpacts, 10.0f);
    ASSERT_TRUE(t->isTimerRunning());
    int frames = 0;
    while (t->getExplosionCount() == 0 && frames < 60 * 20) {
      frame();
      ++frames;
    }
    const float seconds = frames * Frame;
    // A 10 s delay varied by up to 20% lands between 8 and 12 s; one frame is added because time
    // is counted in whole frames.
    EXPECT_GE(seconds, 8.0f) << "seed " << seed;
    EXPECT_LE(seconds, 12.0f + Frame) << "seed " << seed;
    EXPECT_FALSE(t->isTimerRunning());
    EXPECT_FALSE(t->isArmed());
    ASSERT_EQ(deaths.calls.size(), 1u);
    // The explosion reports exactly one death to the on-die listeners.
    EXPECT_EQ(deaths.calls[0], std::make_pair(5, 2));
    // Removing the trigger stops it from acting while later seeds run.
    e->RemoveComponent(t);
  }
}

TEST_F(ExplosionTest, ImpactKindsDecideWhichHitsExplode) {
  struct Case {
    int kind;
    bool staticHit, entityHit, explodes;
  } cases[] = {
      {VantelTriggerExplosion::StaticsOnly, true, false, true},
      {VantelTriggerExplosion::StaticsOnly, false, true, false},
      {VantelTriggerExplosion::DynamicsOnly, true, false, false},
      {VantelTriggerExplosion::DynamicsOnly, false, true, true},
      {VantelTriggerExplosion::StaticsAndDynamics, true, false, true},
      {VantelTriggerExplosion::StaticsAndDynamics, false, true, true},
      {VantelTriggerExplosion::NoImpacts, true, false, false},
      {VantelTriggerExplosion::NoImpacts, false, true, false},
  };
  VantelBaseEntity* other = entity(hkvVec3(3, 0, 0));
  for (const Case& c : cases) {
    // Each case starts a second later than the one before, far beyond the 0.05 s repeat guard.
    advance(1.0);
    VantelBaseEntity* e = entity(hkvVec3());
    VantelTriggerExplosion* t = explosive(e, c.kind);
    // other, 3 m away, stands in as the dynamic entity that was hit.
    impact(e, c.staticHit, c.entityHit ? other : nullptr);
    EXPECT_EQ(t->getExplosionCount(), c.explodes ? 1 : 0) << "kind " << c.kind << " static " << c.staticHit;
  }
}

TEST_F(ExplosionTest, NoImpactsStillExplodesOnDeathOnce) {
  VantelBaseEntity* e = entity(hkvVec3());
  VantelTriggerExplosion* t = explosive(e, VantelTriggerExplosion::NoImpacts);
  VantelOnDieInterfaceCaller* onDie = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(e->getCompoundInterface(), onDie));
  // The death comes with any damage type and source 0.
  onDie->callOnDie(DamageType::Any, 0);
  EXPECT_EQ(t->getExplosionCount(), 1);
  onDie->callOnDie(DamageType::Any, 0);
  EXPECT_EQ(t->getExplosionCount(), 1) << "a second death does not explode again";
}

TEST_F(ExplosionTest, RepeatedImpactsExplodeAgainAfterTheGuardAndDeathAfterwardsDoesNot) {
  VantelBaseEntity* e = entity(hkvVec3());
  DeathLog deaths;
  logDeaths(e, deaths);
  VantelTriggerExplosion* t = explosive(e, VantelTriggerExplosion::StaticsAndDynamics);
  advance(1.0);
  impact(e, true);
  impact(e, true); // same moment: inside the guard
  EXPECT_EQ(t->getExplosionCount(), 1);
  // 0.04 s after the explosion is still inside the guard, and 0.06 s is past it, so the guard's
  // length lies between the two.
  advance(0.04);
  impact(e, true);
  EXPECT_EQ(t->getExplosionCount(), 1) << "0.04 s after the explosion";
  advance(0.02);
  impact(e, true);
  EXPECT_EQ(t->getExplosionCount(), 2) << "more than 0.05 s after it";
  // Each impact explosion tells the on-die listeners, the explosive's own
  // death listener among them; being disarmed, that death does not explode.
  EXPECT_EQ(deaths.calls.size(), 2u);
  for (const auto& call : deaths.calls)
    EXPECT_EQ(call, std::make_pair(5, 2));
}

TEST_F(ExplosionTest, ThePoolsRearmArmsAndRestartsTheTimer) {
  VantelBaseEntity* e = entity(hkvVec3());
  VantelTriggerExplosion* t = explosive(e, VantelTriggerExplosion::NoImpacts, 1.0f);
  // 90 frames is 1.5 s, past even the longest varied delay of 1.2 s.
  frame(90);
  ASSERT_EQ(t->getExplosionCount(), 1);
  EXPECT_FALSE(t->isArmed());
  t->rearm();
  EXPECT_TRUE(t->isArmed());
  EXPECT_TRUE(t->isTimerRunning());
  // After rearm the remaining delay is again 1 s varied by up to 20%.
  EXPECT_GE(t->getRemainingDelay(), 0.8f);
  EXPECT_LT(t->getRemainingDelay(), 1.2f);
  frame(90);
  EXPECT_EQ(t->getExplosionCount(), 2);
}

TEST_F(ExplosionTest, ExplosionLeavesABurningAreaForTheLayersVictims) {
  struct Case {
    int layer;
    bool players, enemies;
  } cases[] = {
      {CollisionLayer::All, true, true},          {CollisionLayer::PlayerVehicle, true, false},
      {CollisionLayer::EnemyShot, true, false},   {CollisionLayer::PlayerShot, false, true},
      {CollisionLayer::EnemyVehicle, false, true}, {CollisionLayer::PlayerAndEnemy, true, true},
      {CollisionLayer::Custom, false, false},      {CollisionLayer::Debris, false, false},
  };
  for (const Case& c : cases) {
    hazards.clear();
    VantelBaseEntity* e = entity(hkvVec3(1, 2, 3));
    VantelTriggerExplosion* t = explosive(e, VantelTriggerExplosion::NoImpacts);
    t->mCollisionLayer = c.layer;
    t->mCreateDamageZone = TRUE;
    t->mRadius = 7.0f;
    // onStart is called by hand before explode.
    t->onStart();
    t->explode(e->GetPosition());
    ASSERT_EQ(hazards.getHazards().size(), 1u);
    const VantelHazardManager::Hazard& h = hazards.getHazards()[0];
    EXPECT_EQ(h.hitsPlayers, c.players) << "layer " << c.layer;
    EXPECT_EQ(h.hitsEnemies, c.enemies) << "layer " << c.layer;
    // The area deals 1 damage per tick, takes mRadius as its radius and lasts 5 s.
    EXPECT_FLOAT_EQ(h.damagePerTick, 1.0f);
    EXPECT_FLOAT_EQ(h.radius, 7.0f);
    EXPECT_NEAR(h.endTime - h.nextTick, 5.0f, 1e-4f);
    e->RemoveComponent(t);
  }
}

TEST_F(ExplosionTest, HazardTicksTenTimesASecondAndCatchesUpAfterAHitch) {
  DamageLog log;
  playerBuggy(PlayerNumber::Player1, hkvVec3(0, 0, 0), log);
  hazards.addHazard(zone(hkvVec3(), 5.0f, 1.0f, 10.0f, 5.0f, true, true));
  // The zone starts at 10, so an update at exactly 10 deals the first tick.
  hazards.update(10.0f);
  EXPECT_EQ(log.hits.size(), 1u) << "the first tick comes at once";
  hazards.update(10.05f);
  EXPECT_EQ(log.hits.size(), 1u);
  hazards.update(10.1f);
  EXPECT_EQ(log.hits.size(), 2u);
  // From 10.1 to 11.15 the ticks due at 10.2, 10.3 ... 11.1 are ten, all dealt in this single
  // update: 2 + 10 = 12.
  hazards.update(11.15f); // a one-second hitch
  EXPECT_EQ(log.hits.size(), 12u);
  for (const DamageLog::Hit& h : log.hits) {
    EXPECT_FLOAT_EQ(h.amount, 1.0f);
    EXPECT_EQ(h.type, DamageType::Any);
    EXPECT_EQ(h.source, DamageType::NoPlayerSource);
  }
  // The zone ends at 15: it is still kept at 14.95 and dropped at 15.05.
  hazards.update(14.95f);
  EXPECT_EQ(hazards.getHazards().size(), 1u);
  hazards.update(15.05f);
  EXPECT_TRUE(hazards.getHazards().empty()) << "dropped after its end";
}

TEST_F(ExplosionTest, APlayerOnTheRadiusIsHitAnEnemyIsNot) {
  DamageLog player, onEdge, inside;
  playerBuggy(PlayerNumber::Player1, hkvVec3(4, 0, 0), player);
  enemy(hkvVec3(0, 4, 0), onEdge);
  enemy(hkvVec3(0, 3.9f, 0), inside);
  hazards.addHazard(zone(hkvVec3(), 4.0f, 2.0f, 0.0f, 5.0f, true, true));
  // With radius 4, the player at exactly 4 m is hit, the enemy at 4 m is not, and the enemy at 3.9
  // m is hit.
  hazards.update(0.0f);
  EXPECT_EQ(player.hits.size(), 1u);
  EXPECT_TRUE(onEdge.hits.empty());
  EXPECT_EQ(inside.hits.size(), 1u);
}

TEST_F(ExplosionTest, AnExplosiveKilledByAHazardAddsItsOwnWhileTheRecordsAreWalked) {
  // Several burning areas, so the append moves the records.
  for (int i = 0; i < 4; ++i)
    hazards.addHazard(zone(hkvVec3(100.0f * float(i + 1), 0, 0), 1.0f, 1.0f, 0.0f, 5.0f, false, true));
  // This zone's 60 per tick kills the 50-health barrel on its first tick, and the barrel's own
  // area is added while update is still walking the records.
  hazards.addHazard(zone(hkvVec3(), 3.0f, 60.0f, 0.0f, 5.0f, false, true));
  DamageLog unused;
  VantelBaseEntity* barrel = enemy(hkvVec3(0, 1, 0), unused);
  damageable(barrel, 50.0f);
  VantelTriggerExplosion* t = explosive(barrel, VantelTriggerExplosion::NoImpacts);
  t->mCreateDamageZone = TRUE;
  t->onStart();
  hazards.update(0.0f);
  EXPECT_EQ(t->getExplosionCount(), 1);
  // The five zones plus the barrel's burning area.
  EXPECT_EQ(hazards.getHazards().size(), 6u);
}

TEST_F(ExplosionTest, LevelUnloadDropsTheRecords) {
  hazards.addHazard(zone(hkvVec3(), 3.0f, 1.0f, 0.0f, 100.0f, true, true));
  // The before-level-unload event empties the manager's records.
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  EXPECT_TRUE(hazards.getHazards().empty());
}

} // namespace
