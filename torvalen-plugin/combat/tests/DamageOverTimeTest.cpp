// Damage over time on a victim and damage zones beside a trigger box: tick
// timing, the end of the effect, the script setters, enter and stay damage
// with the zone's one countdown, and the script services that build zones.
#include "WeaponWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageOverTime.h"
#include "combat/VantelDamageZone.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerBox.h"

namespace {

class DamageOverTimeTest : public WeaponWorld {
protected:
  VantelDamageOverTime* dot(VantelBaseEntity* victim) {
    auto* d = new VantelDamageOverTime();
    EXPECT_EQ(victim->AddComponent(d), 1);
    return d;
  }
  // Frames of the given step; the ticks of damage in each frame.
  std::vector<int> run(VantelDamageOverTime* d, DamageLog& log, float step, int frames) {
    std::vector<int> perFrame;
    for (int i = 0; i < frames; ++i) {
      const std::size_t before = log.hits.size();
      d->update(step);
      perFrame.push_back(int(log.hits.size() - before));
    }
    return perFrame;
  }
};

TEST_F(DamageOverTimeTest, DefaultsDealOneAboutEveryTenthOfASecondForTwoSeconds) {
  VantelBaseEntity* v = entity(hkvVec3());
  DamageLog log;
  logDamage(v, log);
  VSmartPtr<VantelDamageOverTime> d = dot(v);
  ASSERT_TRUE(d->isActive());
  // 1/60 s frames: 0.1 s is not reached after six frames of float steps, so
  // a tick comes every seventh frame (the countdown restarts from 0.1 in the
  // frame that reached 0, nothing carried over).
  const std::vector<int> perFrame = run(d, log, Frame, 130);
  int firstTick = -1, ticks = 0, lastTick = -1;
  for (int i = 0; i < int(perFrame.size()); ++i) {
    EXPECT_LE(perFrame[std::size_t(i)], 1) << "at most one tick a frame";
    if (perFrame[std::size_t(i)]) {
      if (firstTick < 0)
        firstTick = i;
      lastTick = i;
      ++ticks;
    }
  }
  EXPECT_EQ(firstTick, 6);
  EXPECT_EQ(ticks, 17);
  EXPECT_LT(lastTick, 119) << "no damage in the frame the duration runs out";
  for (const DamageLog::Hit& h : log.hits) {
    EXPECT_FLOAT_EQ(h.amount, 1.0f);
    EXPECT_EQ(h.type, DamageType::Any);
    EXPECT_EQ(h.source, DamageType::NoPlayerSource);
  }
  EXPECT_EQ(v->Components().GetComponentOfType<VantelDamageOverTime>(), nullptr) << "removed itself";
}

TEST_F(DamageOverTimeTest, ALongFrameGivesOneTickOnly) {
  VantelBaseEntity* v = entity(hkvVec3());
  DamageLog log;
  logDamage(v, log);
  VSmartPtr<VantelDamageOverTime> d = dot(v);
  d->update(0.5f);
  EXPECT_EQ(log.hits.size(), 1u);
}

TEST_F(DamageOverTimeTest, SettingTheDurationAfterStartRestartsTheRemainingTime) {
  VantelBaseEntity* v = entity(hkvVec3());
  DamageLog log;
  logDamage(v, log);
  VSmartPtr<VantelDamageOverTime> d = dot(v);
  d->update(1.5f);
  d->setDamageDuration(3.0f);
  EXPECT_FLOAT_EQ(d->getRemainingDuration(), 3.0f);
  d->update(2.9f);
  EXPECT_TRUE(d->isActive());
  d->update(0.2f);
  EXPECT_FALSE(d->isActive());
}

TEST_F(DamageOverTimeTest, DeathEndsItAndASecondEffectLeavesTheFirstRunning) {
  VantelBaseEntity* v = entity(hkvVec3());
  DamageLog log;
  logDamage(v, log);
  VSmartPtr<VantelDamageOverTime> d = dot(v);
  d->setParticleEffect("particles/damage_over_time.xml");
  VSmartPtr<VisParticleEffect_cl> first = d->getEffect();
  d->setParticleEffect("particles/damage_over_time.xml");
  if (first) {
    EXPECT_NE(d->getEffect(), first.GetPtr());
    EXPECT_EQ(first->GetParent(), v) << "the first effect stays attached";
  }
  VantelOnDieInterfaceCaller* onDie = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(v->getCompoundInterface(), onDie));
  onDie->callOnDie(DamageType::Any, 0);
  EXPECT_FALSE(d->isActive());
  EXPECT_EQ(v->Components().GetComponentOfType<VantelDamageOverTime>(), nullptr);
  d->update(0.5f);
  EXPECT_TRUE(log.hits.empty());
}

class DamageZoneTest : public WeaponWorld {
protected:
  // A zone entity with a trigger box and a damage zone (started).
  VantelDamageZone* zone(float damage, float interval) {
    zoneEntity = entity(hkvVec3(0, 0, 0));
    box = new VantelTriggerBox();
    box->mDebug = FALSE;
    EXPECT_EQ(zoneEntity->AddComponent(box), 1);
    auto* z = new VantelDamageZone();
    z->mDamage = damage;
    z->mDamageInterval = interval;
    EXPECT_EQ(zoneEntity->AddComponent(z), 1);
    return z;
  }
  void report(VisCallback_cl& callback, VisBaseEntity_cl* e) {
    VantelBaseEntityDataObject data(&callback, e);
    callback.TriggerCallbacks(&data);
  }
  VantelBaseEntity* zoneEntity = nullptr;
  VantelTriggerBox* box = nullptr;
};

TEST_F(DamageZoneTest, EnteringHurtsAtOnceStayingWhenTheZonesCountdownRunsOut) {
  VantelDamageZone* z = zone(30.0f, 1.0f);
  (void)z;
  DamageLog a, b;
  VantelBaseEntity* first = entity(hkvVec3(1, 0, 0));
  VantelBaseEntity* second = entity(hkvVec3(2, 0, 0));
  logDamage(first, a);
  logDamage(second, b);
  report(box->enterCallback, first);
  ASSERT_EQ(a.hits.size(), 1u);
  EXPECT_FLOAT_EQ(a.hits[0].amount, 30.0f);
  EXPECT_EQ(a.hits[0].type, DamageType::Zone);
  EXPECT_EQ(a.hits[0].source, DamageType::NoPlayerSource);
  report(box->enterCallback, second);
  EXPECT_EQ(b.hits.size(), 1u);
  // Staying before the countdown ran out: nothing.
  frame(30);
  report(box->stayCallback, first);
  report(box->stayCallback, second);
  EXPECT_EQ(a.hits.size(), 1u);
  EXPECT_EQ(b.hits.size(), 1u);
  // After it: the first report takes the damage and resets the countdown.
  frame(31);
  report(box->stayCallback, first);
  report(box->stayCallback, second);
  EXPECT_EQ(a.hits.size(), 2u);
  EXPECT_EQ(b.hits.size(), 1u) << "one stay damage per interval for the whole zone";
}

TEST_F(DamageZoneTest, EntitiesWithoutListenersOrBeingRemovedPassUntouched) {
  zone(30.0f, 1.0f);
  VantelBaseEntity* ghost = entity(hkvVec3(1, 0, 0));
  report(box->enterCallback, ghost);
  VantelTakeDamageInterfaceCaller* caller = nullptr;
  EXPECT_FALSE(VantelCompoundInterface::tryGetInterfaceCaller(ghost->getCompoundInterface(), caller))
      << "no take-damage caller is created";
  DamageLog log;
  VantelBaseEntity* leaving = entity(hkvVec3(2, 0, 0));
  logDamage(leaving, log);
  leaving->Remove();
  report(box->enterCallback, leaving);
  EXPECT_TRUE(log.hits.empty());
}

TEST_F(DamageZoneTest, AZoneNeedsATriggerBoxFirst) {
  VantelBaseEntity* e = entity(hkvVec3());
  VSmartPtr<VantelDamageZone> z = new VantelDamageZone();
  VString error;
  EXPECT_FALSE(z->CanAttachToObject(e, error));
  EXPECT_NE(std::string(error.AsChar()).find("VantelTriggerBox"), std::string::npos);
}

// The zones scripts build: a sphere or a box with the script's layer, that
// notices what that layer sees. A unit of each side stands inside (a player's
// buggy and an enemy, keyframed 1 m cubes); the zone's entering damage tells
// which ones it noticed.
TEST_F(DamageZoneTest, ScriptServicesBuildZonesThatNoticeTheLayerTheyName) {
  struct Case {
    const char* layer;
    bool sphere;
    bool hurtsPlayer, hurtsEnemy;
  } cases[] = {{"PlayerOnly", true, true, false},
               {"EnemyOnly", false, false, true},
               {"PlayerAndEnemy", true, true, true},
               {"EnemyOnly", true, false, true}};
  const auto unit = [&](const hkvVec3& at, CollisionLayer::Enum layer, DamageLog& log) {
    VantelBaseEntity* u = entity(at);
    body(u, hkvVec3(1, 1, 1), hkpMotion::MOTION_KEYFRAMED, 1.0f, layer);
    logDamage(u, log);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + (c.sphere ? " sphere" : " box"));
    VantelBaseEntity* e = entity(hkvVec3());
    const bool made = c.sphere ? Vantel::createSphereDamageZone(e, 4.0f, false, c.layer)
                               : Vantel::createBoxDamageZone(e, 3, 5, 2, false, c.layer);
    ASSERT_TRUE(made);
    auto* b = e->Components().GetComponentOfType<VantelTriggerBox>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mShape, c.sphere ? int(VantelTriggerBox::Sphere) : int(VantelTriggerBox::Box));
    EXPECT_FLOAT_EQ(b->mRadius, c.sphere ? 4.0f : 1.0f);
    EXPECT_FLOAT_EQ(b->mShapeSizeX, c.sphere ? 1.0f : 3.0f);
    EXPECT_FLOAT_EQ(b->mShapeSizeY, c.sphere ? 1.0f : 5.0f);
    EXPECT_FLOAT_EQ(b->mShapeSizeZ, c.sphere ? 1.0f : 2.0f);
    EXPECT_EQ(b->mHavokCollisionLayer, HavokManager::getCollisionGroupFromName(c.layer));
    ASSERT_NE(e->Components().GetComponentOfType<VantelDamageZone>(), nullptr);
    DamageLog player, enemy;
    unit(hkvVec3(0.8f, 0, 0), CollisionLayer::PlayerVehicle, player);
    unit(hkvVec3(-0.8f, 0, 0), CollisionLayer::EnemyVehicle, enemy);
    frame(2);
    EXPECT_EQ(!player.hits.empty(), c.hurtsPlayer);
    EXPECT_EQ(!enemy.hits.empty(), c.hurtsEnemy);
    Vision::DeInitWorld();
  }
  EXPECT_FALSE(Vantel::createSphereDamageZone(nullptr, 1.0f, false, ""));
}

} // namespace
