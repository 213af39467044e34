// The shot weapon and the bullets: volleys (count, spread, charge), the
// rate, bursts and the auto trigger, the secondary cooldown gauge, the pool
// that recycles bullets, the trails that keep the shooter's velocity, and the
// built bullets against a thin wall at the highest speed of the weapons the
// game sells.
#include <cstring>
#include <filesystem>

#include "CombatWorld.h"
#include "combat/VantelBulletBehaviour.h"
#include "combat/VantelDieOnImpact.h"
#include "combat/VantelShot.h"
#include "engine/file/VisFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/VantelParticleBaseVelocityConstraint.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

class ShotTest : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    dataBuilt = useBuiltData("prefabs/bullets/spittingeve.vprefab");
  }
  void TearDown() override {
    Vision::DeInitWorld();
    leaveBuiltData(dataBuilt);
    CombatWorld::TearDown();
  }
  // A gun on its own entity at a place, looking along +y.
  VantelShot* gun(const hkvVec3& at, const char* bullet = "", int category = VantelShot::Primary,
                  bool playerOwned = false) {
    gunEntity = entity(at);
    if (playerOwned) {
      auto* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(
          VantelBaseEntity::findOrCreateCompoundInterface(gunEntity));
      p->belongsToPlayer = true;
      p->playerNumber = PlayerNumber::Player2;
    }
    auto* s = new VantelShot();
    s->vsBulletPrefabName = bullet;
    s->mShootCategory = category;
    EXPECT_EQ(gunEntity->AddComponent(s), 1);
    return s;
  }
  VantelTriggerShotInterfaceCaller* trigger() {
    return VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(
        gunEntity->getCompoundInterface());
  }
  int entitiesWithKey(const char* key) const {
    int n = 0;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      n += e && strcmp(e->GetObjectKey(), key) == 0 &&
           !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
    }
    return n;
  }

  bool dataBuilt = false;
  VantelBaseEntity* gunEntity = nullptr;
};

} // namespace

TEST(ShotVolley, ProjectilesFanOutEvenlyOverTheSpread) {
  struct Case {
    float spread;
    int count;
    std::vector<float> angles;
  };
  const Case cases[] = {{20, 5, {-10, -5, 0, 5, 10}}, {0, 1, {0}}, {30, 1, {-15}}, {12, 3, {-6, 0, 6}}};
  for (const Case& c : cases)
    for (int i = 0; i < c.count; ++i)
      EXPECT_FLOAT_EQ(VantelShot::projectileAngle(c.spread, c.count, i),
                      c.angles[static_cast<std::size_t>(i)])
          << c.spread << " over " << c.count << ", projectile " << i;
}

TEST(ShotVolley, ChargeScalesCountSpeedAndSpread) {
  struct Case {
    BOOL affectsCount, affectsSpeed;
    float charge;
    int count;
    float spread, speed;
  };
  const Case cases[] = {
      {TRUE, FALSE, 0.5f, 5, 40.0f * 4.0f / 9.0f, 100},
      {TRUE, FALSE, 0.0f, 1, 0.0f, 100},
      {TRUE, FALSE, 1.0f, 10, 40.0f, 100},
      {FALSE, TRUE, 0.25f, 10, 40.0f, 25},
      {FALSE, FALSE, 0.25f, 10, 40.0f, 100},
  };
  for (const Case& c : cases) {
    VantelShot shot;
    shot.mProjectileCount = 10;
    shot.mProjectileSpreadingAngle = 40.0f;
    shot.mBulletSpeed = 100.0f;
    shot.mChargeAffectsBulletCount = c.affectsCount;
    shot.mChargeAffectsBulletSpeed = c.affectsSpeed;
    int count = 0;
    float spread = 0, speed = 0;
    shot.volley(c.charge, count, spread, speed);
    EXPECT_EQ(count, c.count) << "charge " << c.charge;
    EXPECT_NEAR(spread, c.spread, 1e-4f) << "charge " << c.charge;
    EXPECT_FLOAT_EQ(speed, c.speed) << "charge " << c.charge;
  }
}

TEST_F(ShotTest, HeldTriggerFiresAtTheWeaponsRate) {
  struct Case {
    float frequency;
    int shotsInTwoSeconds;
  };
  const Case cases[] = {{2.0f, 4}, {0.0f, 1}, {10.0f, 20}};
  for (const Case& c : cases) {
    VantelShot* s = gun(hkvVec3());
    s->mShootFrequency = c.frequency;
    s->onStart();
    for (int i = 0; i < 120; ++i) {
      tick();
      trigger()->callTriggerShot(VantelShot::Primary);
      trigger()->callTriggerShot(VantelShot::Secondary); // another category: ignored
    }
    EXPECT_EQ(s->getShotCount(), c.shotsInTwoSeconds) << "frequency " << c.frequency;
  }
}

TEST_F(ShotTest, BurstsAndTheAutoTriggerFirePrimariesUntilBlocked) {
  VantelShot* s = gun(hkvVec3());
  s->mShootFrequency = 100.0f; // every frame
  s->onStart();
  s->shootOverTimespan(0.5f);
  frame(60);
  const int burst = s->getShotCount();
  EXPECT_GE(burst, 28);
  EXPECT_LE(burst, 31);
  EXPECT_FLOAT_EQ(s->getRemainingBurstTime(), 0.0f);

  VantelShot* automatic = gun(hkvVec3(5, 0, 0));
  automatic->mAutoTriggerShot = TRUE;
  automatic->mShootFrequency = 100.0f;
  automatic->onStart();
  frame(10);
  EXPECT_GE(automatic->getShotCount(), 9);
  trigger()->block = true; // a stunned driver, a turret out of view
  const int before = automatic->getShotCount();
  frame(10);
  EXPECT_EQ(automatic->getShotCount(), before);
}

TEST_F(ShotTest, APlayersSecondaryCoolsDownWithAFallingGauge) {
  VantelShot* s = gun(hkvVec3(), "", VantelShot::Secondary, true);
  s->mSecondaryCoolDown = 3.0f;
  s->onStart();
  auto* player =
      VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(gunEntity->getCompoundInterface());
  tick();
  trigger()->callTriggerShot(VantelShot::Secondary);
  ASSERT_EQ(s->getShotCount(), 1);
  EXPECT_TRUE(s->isCoolingDown());
  float last = 2.0f;
  for (int i = 0; i < 170; ++i) {
    frame();
    trigger()->callTriggerShot(VantelShot::Secondary);
    ASSERT_LE(player->displayValue, last);
    last = player->displayValue;
  }
  EXPECT_EQ(s->getShotCount(), 1);
  EXPECT_GT(player->displayValue, 0.0f);
  frame(15);
  EXPECT_FALSE(s->isCoolingDown());
  EXPECT_FLOAT_EQ(player->displayValue, 0.0f);
  trigger()->callTriggerShot(VantelShot::Secondary);
  EXPECT_EQ(s->getShotCount(), 2);
}

// 10,000 recycled bullets against a wall: the pool keeps 30 of the prefab
// and reuses them, the bullets beyond them are ordinary ones that go away,
// and no bullet is left behind.
TEST_F(ShotTest, ThePoolReusesItsBulletsWithoutLeaking) {
  if (!dataBuilt)
    GTEST_SKIP() << "the bullets are not built in this build";
  ground();
  VantelBaseEntity* wall = entity(hkvVec3(0, 15, 2));
  body(wall, hkvVec3(20, 1, 6), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::StaticDestructable);
  VantelShot* s = gun(hkvVec3(0, 0, 1), "prefabs/bullets/spittingeve.vprefab");
  s->mAreBulletsRecycable = TRUE;
  s->mShootFrequency = 1000.0f;
  s->mProjectileCount = 5;
  s->mProjectileSpreadingAngle = 20.0f;
  s->mBulletSpeed = 80.0f;
  s->onStart();
  int fired = 0, most = 0;
  while (fired < 10000) {
    trigger()->callTriggerShot(VantelShot::Primary);
    fired += s->getLastVolleySize();
    frame();
    most = std::max(most, entitiesWithKey("bullet_spittingeve"));
  }
  frame(60);
  VantelBulletPoolEntry* entry = pool.findEntry(s->getPoolIndex());
  ASSERT_NE(entry, nullptr);
  int pooled = 0, parked = 0;
  for (VantelBulletBehaviour* b : entry->slots) {
    pooled += b != nullptr;
    parked += b && b->isParked();
  }
  EXPECT_EQ(pooled, 30);
  EXPECT_EQ(parked, pooled);
  EXPECT_LT(most, 100); // about a fifth of a second of volleys in flight
  EXPECT_EQ(entitiesWithKey("bullet_spittingeve"), pooled);
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
}

// A bullet's trail keeps the shooter's velocity for its particles (they
// stay with a moving buggy instead of falling behind it). Recycled bullets
// fly again and again: their trails keep one such constraint each.
TEST_F(ShotTest, BulletTrailsKeepTheShootersVelocityOnceHoweverOftenTheyFly) {
  if (!dataBuilt)
    GTEST_SKIP() << "the bullets are not built in this build";
  ground();
  VantelBaseEntity* wall = entity(hkvVec3(0, 8, 2));
  body(wall, hkvVec3(20, 1, 6), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::StaticDestructable);
  VantelShot* s = gun(hkvVec3(0, 0, 1), "prefabs/bullets/spittingeve.vprefab");
  s->mAreBulletsRecycable = TRUE;
  s->mShootFrequency = 1000.0f;
  s->onStart();
  auto* shooter = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(
      gunEntity->getCompoundInterface());
  // The constraints of the trails of every bullet in the game.
  const auto trails = [] {
    std::vector<VisParticleEffect_cl*> found;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      for (int c = 0; e && strcmp(e->GetObjectKey(), "bullet_spittingeve") == 0 && c < e->GetNumChildren(); ++c)
        if (VisObject3D_cl* child = e->GetChild(c); child && child->IsOfType(VisParticleEffect_cl::GetClassTypeId()))
          found.push_back(static_cast<VisParticleEffect_cl*>(child));
    }
    return found;
  };
  shooter->linearVelocity = hkvVec3(0.0f, 20.0f, 0.0f);
  trigger()->callTriggerShot(VantelShot::Primary);
  ASSERT_EQ(trails().size(), 1u);
  ASSERT_EQ(trails()[0]->GetConstraintCount(), 1);
  auto* carry = dynamic_cast<VantelParticleBaseVelocityConstraint*>(trails()[0]->GetConstraint(0));
  ASSERT_NE(carry, nullptr);
  EXPECT_EQ(carry->getBaseVelocity(), hkvVec3(0.0f, 20.0f, 0.0f));
  for (int i = 0; i < 120; ++i) {
    shooter->linearVelocity = hkvVec3(0.0f, float(i % 7), 0.0f);
    trigger()->callTriggerShot(VantelShot::Primary);
    frame();
  }
  EXPECT_GT(s->getShotCount(), 100);
  const std::vector<VisParticleEffect_cl*> all = trails();
  EXPECT_LE(all.size(), 30u) << "the pool's bullets flew again";
  for (VisParticleEffect_cl* trail : all)
    EXPECT_EQ(trail->GetConstraintCount(), 1);
}

// A bullet of the fastest gun on sale does not pass through a wall 5 cm
// thick: it hits, deals its damage and dies there.
TEST_F(ShotTest, TheFastestBulletsStopAtAThinWall) {
  if (!dataBuilt)
    GTEST_SKIP() << "the weapons are not built in this build";
  // The guns of every primary weapon: the fastest one.
  VString fastestBullet;
  float fastest = 0.0f;
  const std::string folder = std::string(TORVALEN_BUILD_DATA_DIR) + "/prefabs/buggy/primary";
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".vprefab")
      continue;
    VPrefabInstanceInfo info;
    const std::string name = "prefabs/buggy/primary/" + file.path().filename().string();
    ASSERT_TRUE(Vantel::spawnPrefabFile(info, name.c_str())) << name;
    for (VisObject3D_cl* o : info.m_Instances) {
      if (auto* shot = o->Components().GetComponentOfType<VantelShot>()) {
        if (shot->mBulletSpeed > fastest) {
          fastest = shot->mBulletSpeed;
          fastestBullet = shot->vsBulletPrefabName;
        }
      }
    }
  }
  Vision::DeInitWorld();
  ASSERT_GT(fastest, 100.0f);

  ground();
  VantelBaseEntity* wall = entity(hkvVec3(0, 30, 3));
  body(wall, hkvVec3(60, 0.05f, 6), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::StaticDestructable);
  damageable(wall, 100000.0f);
  VantelShot* s = gun(hkvVec3(0, 0, 1.5f), fastestBullet);
  s->mBulletSpeed = fastest;
  s->mProjectileCount = 7;
  s->mProjectileSpreadingAngle = 30.0f;
  s->mShootFrequency = 2.0f;
  s->onStart();
  int fired = 0;
  float furthest = 0.0f;
  for (int volley = 0; volley < 10; ++volley) {
    trigger()->callTriggerShot(VantelShot::Primary);
    fired += s->getLastVolleySize();
    for (int i = 0; i < 31; ++i) {
      frame();
      for (int e = 0; e < Vision::Game.GetEntityListSize(); ++e) {
        VisBaseEntity_cl* b = Vision::Game.GetEntity(e);
        if (b && b->Components().GetComponentOfType<VantelBulletBehaviour>())
          furthest = std::max(furthest, b->GetPosition().y);
      }
    }
  }
  ASSERT_EQ(fired, 70);
  // A bullet may sink into the wall by a hair in the step of its hit; one
  // that passed would be a step's flight (well over a metre) beyond it.
  EXPECT_LT(furthest, 30.5f) << "a bullet passed the wall";
  EXPECT_GT(info(wall)->damage, 0.0f);
  // Every bullet hit the wall (the ground lies beyond its reach before it).
  const float perBullet = info(wall)->damage / static_cast<float>(fired);
  EXPECT_GT(perBullet, 0.0f);
}

// The bullet's ends: an ordinary bullet goes at its first end only; a pooled
// one without a trail is parked, flies again from a new place with its
// death re-armed, and handles one impact per flight.
TEST_F(ShotTest, BulletsEndOnceAndPooledOnesFlyAgain) {
  if (!dataBuilt)
    GTEST_SKIP() << "the impact effects are not built in this build";
  struct Case {
    bool pooled;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.pooled ? "pooled" : "ordinary");
    VantelBaseEntity* bullet = entity(hkvVec3(0, 0, 5));
    VantelHavokRigidBody* rb =
        body(bullet, hkvVec3(0.2f, 0.2f, 0.2f), hkpMotion::MOTION_DYNAMIC, 1.0f, CollisionLayer::PlayerShot);
    auto* die = new VantelDieOnImpact();
    die->mImpactTyp = ImpactKind::Both;
    ASSERT_EQ(bullet->AddComponent(die), 1);
    auto* behaviour = new VantelBulletBehaviour();
    ASSERT_EQ(bullet->AddComponent(behaviour), 1);
    if (c.pooled)
      behaviour->initRecycling();

    VantelBaseEntity* other = entity(hkvVec3(0, 3, 5));
    const int effectsBefore = VisParticleGroupManager_cl::GlobalManager().GetInstanceCount();
    VantelImpactInfo grazing;
    grazing.sensorEntity = bullet;
    grazing.otherEntity = other;
    grazing.strength = 50.0f;
    behaviour->onImpact(&grazing);
    behaviour->onImpact(&grazing); // a second object in the same flight
    EXPECT_TRUE(behaviour->isImpactHandled());
    EXPECT_EQ(VisParticleGroupManager_cl::GlobalManager().GetInstanceCount(), effectsBefore + 1);

    die->onImpact(&grazing); // the death ends the bullet
    behaviour->despawn();    // a second end
    if (!c.pooled) {
      EXPECT_TRUE(bullet->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
      Vision::Game.ProcessMessageQueue();
      continue;
    }
    EXPECT_FALSE(bullet->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
    EXPECT_TRUE(behaviour->isParked());
    EXPECT_FLOAT_EQ(bullet->GetPosition().z, VantelBulletBehaviour::ParkHeight);
    EXPECT_FALSE(rb->IsActive());
    EXPECT_TRUE(die->hasDied());

    behaviour->respawn(hkvVec3(4, 5, 6), hkvVec3(90, 0, 0));
    EXPECT_FALSE(behaviour->isParked());
    EXPECT_FALSE(behaviour->isImpactHandled());
    EXPECT_FALSE(die->hasDied());
    EXPECT_TRUE(rb->IsActive());
    EXPECT_NEAR(rb->GetPosition().x, 4.0f, 1e-4f);
    EXPECT_NEAR(bullet->GetPosition().z, 6.0f, 1e-4f);
    EXPECT_EQ(bullet->GetNumChildren(), 0); // no trail to bring back
  }
}

// A player's charged secondary: held for half its charge time and let go,
// it fires half its volley over the matching share of its spread; let go at
// once, a single straight bullet.
TEST_F(ShotTest, AChargedSecondaryFiresWhatItChargedOnRelease) {
  if (!dataBuilt)
    GTEST_SKIP() << "the bullets are not built in this build";
  struct Case {
    int heldFrames;
    int bullets;
  };
  for (const Case c : {Case{60, 5}, Case{1, 1}}) {
    SCOPED_TRACE(testing::Message() << "held " << c.heldFrames << " frames");
    VantelShot* s =
        gun(hkvVec3(0, 0, 50), "prefabs/bullets/stickybombs.vprefab", VantelShot::Secondary, true);
    auto* input =
        VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(gunEntity->getCompoundInterface());
    s->mChargeTime = 2.0f;
    s->mChargeAffectsBulletCount = TRUE;
    s->mProjectileCount = 10;
    s->mProjectileSpreadingAngle = 45.0f;
    s->onStart();
    for (int i = 0; i < c.heldFrames; ++i) {
      input->secondaryFire = 1;
      frame();
      trigger()->callTriggerShot(VantelShot::Secondary);
    }
    EXPECT_TRUE(s->isCharging());
    EXPECT_EQ(s->getShotCount(), 0);
    input->secondaryFire = 0;
    frame();
    EXPECT_FALSE(s->isCharging());
    EXPECT_EQ(s->getShotCount(), 1);
    EXPECT_EQ(s->getLastVolleySize(), c.bullets);
    Vision::DeInitWorld();
  }
}
