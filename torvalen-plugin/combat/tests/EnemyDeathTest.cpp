// The deaths of enemies and their parts: the enemy list and its death
// event, the explosion of an enemy vehicle, loose debris, removal, and a
// death broadcast whose listeners change the unit while it runs.
#include <cstring>

#include "CombatWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelBlinkOnDamage.h"
#include "combat/VantelEnemy.h"
#include "combat/VantelEnemyExplodeOnDie.h"
#include "combat/VantelOnDieDetachPhysicalize.h"
#include "combat/VantelOnDieRemove.h"
#include "combat/VantelWeaponTurret.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "players/VantelLevelInfoManager.h"
#include "vehicles/VantelHavokChassis.h"

namespace {

// Counts the announced deaths and keeps the names of the dead.
struct DeathWatch : IVisCallbackHandler_cl {
  // Registers with the static OnEnemyDied broadcast on construction and deregisters in the
  // destructor, so a watch on a test's stack hears only the deaths announced while it lives.
  DeathWatch() { VantelEnemy::OnEnemyDied.RegisterCallback(this); }
  ~DeathWatch() override { VantelEnemy::OnEnemyDied.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* died = static_cast<VantelBaseEntityDataObject*>(data);
    // One key is pushed for every announcement, even one without an entity, so keys.size() counts
    // announcements and the keys keep their order.
    keys.push_back(died->mEntity ? died->mEntity->GetObjectKey() : "");
    // onDeath runs inside the broadcast, after the key is recorded, so a test can change the dying
    // unit while its death is still being announced.
    if (onDeath)
      onDeath(died->mEntity);
  }
  std::vector<std::string> keys;
  std::function<void(VisBaseEntity_cl*)> onDeath;
};

class EnemyDeathTest : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    // Points the global level-info manager at this fixture's own list, so enemies started during a
    // test register in levels.enemies, where liveEnemies reads them.
    VantelLevelInfoManager::sGlobalManager = &levels;
  }
  void TearDown() override {
    // The world is torn down while the global pointer still leads to levels, so components
    // stopping during teardown can still reach the list; the pointer is cleared only afterwards.
    Vision::DeInitWorld();
    VantelLevelInfoManager::sGlobalManager = nullptr;
    CombatWorld::TearDown();
  }

  template <class T> static T* add(VisTypedEngineObject_cl* owner) {
    auto* c = new T();
    // AddComponent is expected to report 1; the new component is returned so the test can inspect
    // it.
    EXPECT_EQ(owner->AddComponent(c), 1);
    return c;
  }
  static void die(VantelBaseEntity* e) {
    VantelOnDieInterfaceCaller* caller = nullptr;
    // ASSERT_TRUE returns from die only, so an entity without an on-die caller fails the test, but
    // the calling test goes on.
    ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(e->getCompoundInterface(), caller));
    // Kills e as damage would: any damage type, with no player as its source.
    caller->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
  }
  int liveEnemies() const {
    // Counts the non-null slots: a dead enemy frees its slot, which a later enemy may take, so the
    // list's size is not the number of live enemies.
    int n = 0;
    for (int i = 0; i < levels.enemies.GetSize(); ++i)
      n += levels.enemies.Get(i) != nullptr;
    return n;
  }
  // An enemy vehicle: a dynamic body on the enemies' layer.
  VantelBaseEntity* vehicle(const char* key, const hkvVec3& at = hkvVec3(0, 0, 2)) {
    VantelBaseEntity* e = entity(at);
    e->SetObjectKey(key);
    // A 2 x 3 x 1 box of 1000 kg on the EnemyVehicle layer; the explosion test's 1 m/s result
    // depends on this mass.
    body(e, hkvVec3(2, 3, 1), hkpMotion::MOTION_BOX_INERTIA, 1000.0f, CollisionLayer::EnemyVehicle);
    return e;
  }
  static VantelBaseEntity* child(VantelBaseEntity* parent, const char* key, const hkvVec3& offset) {
    // The child is created at the parent's position plus offset before it is attached, so offset
    // fixes where it sits relative to the parent.
    auto* c = static_cast<VantelBaseEntity*>(
        Vision::Game.CreateEntity("VantelBaseEntity", parent->GetPosition() + offset));
    c->SetObjectKey(key);
    c->AttachToParent(parent);
    return c;
  }

  VantelLevelInfoManager levels;
};

} // namespace

TEST_F(EnemyDeathTest, AnEnemyIsListedFromItsStartUntilItsDeathWhichItAnnouncesOnce) {
  DeathWatch watch;
  VantelBaseEntity* e = vehicle("racingtub_lvl1");
  VantelEnemy* enemy = add<VantelEnemy>(e);
  EXPECT_EQ(liveEnemies(), 1);
  die(e);
  // The second call must not announce the death again: watch.keys holds a single key.
  die(e); // a forced death after the damage death
  EXPECT_EQ(watch.keys, std::vector<std::string>{"racingtub_lvl1"});
  EXPECT_EQ(liveEnemies(), 0);
  // A second enemy took the free slot; the dead one stopping leaves it alone.
  VantelBaseEntity* other = vehicle("hornet_lvl1");
  // other takes slot 0, freed by the dead e; removing e's enemy component afterwards must not
  // clear that slot.
  add<VantelEnemy>(other);
  e->RemoveComponent(enemy);
  EXPECT_EQ(levels.enemies.Get(0), other);
  // One stopped alive leaves the list.
  e->Remove();
  other->Remove();
  // Remove only queues the removal; processing the queue stops other while it is alive, and it
  // leaves the list.
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(liveEnemies(), 0);
}

TEST_F(EnemyDeathTest, DeathListenersMayTakeTheEnemyApartWhileItDies) {
  // Whoever hears of the death removes the dying enemy's components, its
  // explosion among them, and the entity itself.
  DeathWatch watch;
  VantelBaseEntity* e = vehicle("racingtub_lvl1");
  add<VantelEnemy>(e);
  add<VantelEnemyExplodeOnDie>(e);
  add<VantelBlinkOnDamage>(e);
  watch.onDeath = [](VisBaseEntity_cl* dead) {
    // This removes every component of the dying entity, including the explosion component whose
    // own on-die handling may still be running, and then queues the entity's removal.
    dead->RemoveAllComponents();
    dead->Remove();
  };
  die(e);
  Vision::Game.ProcessMessageQueue();
  // The death is still announced exactly once, and the dismantled enemy leaves the list.
  EXPECT_EQ(watch.keys.size(), 1u);
  EXPECT_EQ(liveEnemies(), 0);
}

TEST(EnemyTypeFromKey, OnlyTheLengthAndFirstLettersCount) {
  using T = VantelEnemyExplodeOnDie::EnemyType;
  // "ja_345678901" has the length of "jacuzzi_lvl1" and starts "ja", so it maps to Jacuzzi;
  // "gunboat_lvl12" is one letter longer, so it maps to Other; lvl2 and lvl3 pool bombers both map
  // to Poolbomber2.
  const std::pair<const char*, T> cases[] = {
      {"jacuzzi_lvl1", T::Jacuzzi},
      {"jacuzzi_lvl2", T::Jacuzzi},
      {"gunboat_lvl1", T::Gunboat},
      {"gunboat_lvl2", T::Gunboat},
      {"poolbomber_lvl1", T::Poolbomber1},
      {"poolbomber_lvl2", T::Poolbomber2},
      {"poolbomber_lvl3", T::Poolbomber2},
      {"racingtub_lvl1", T::Other},
      {"jacuzzi", T::Other},
      {"", T::Other},
      {"ja_345678901", T::Jacuzzi},
      {"gunboat_lvl12", T::Other},
  };
  for (const auto& [key, type] : cases)
    EXPECT_EQ(VantelEnemyExplodeOnDie::enemyTypeFromKey(key), type) << key;
  // A null key maps to Other.
  EXPECT_EQ(VantelEnemyExplodeOnDie::enemyTypeFromKey(nullptr), T::Other);
}

TEST_F(EnemyDeathTest, AnExplodingEnemyLosesItsDriveAndItsWreckFliesAndGoesAfterEightSeconds) {
  struct Case {
    const char* what;
    const char* key;
    // explosionPlaces is the number of "explosionPos" children; expectedSets is the number of
    // explosion sets the death must make.
    int explosionPlaces;
    int expectedSets;
    bool keepsBody;
  };
  const Case cases[] = {
      {"no explosion place: at the enemy itself", "racingtub_lvl1", 0, 1, true},
      {"two explosion places: at both", "racingtub_lvl1", 2, 2, true},
      {"the jacuzzi splashes instead", "jacuzzi_lvl1", 1, 1, true},
      {"the gunboat loses its body", "gunboat_lvl2", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantelBaseEntity* e = vehicle(c.key);
    for (int i = 0; i < c.explosionPlaces; ++i)
      child(e, "explosionPos", hkvVec3(0.0f, float(i), 0.5f));
    auto* chassis = new VantelHavokChassis();
    chassis->bInitialise = FALSE;
    ASSERT_EQ(e->AddComponent(chassis), 1);
    auto* explode = add<VantelEnemyExplodeOnDie>(e);
    die(e);
    // The second death must add no explosion sets.
    die(e);
    EXPECT_EQ(explode->getExplosionSetCount(), c.expectedSets);
    EXPECT_EQ(e->Components().GetComponentOfType<VantelHavokChassis>(), nullptr);
    auto* rb = e->Components().GetComponentOfType<VantelHavokRigidBody>();
    EXPECT_EQ(rb != nullptr, c.keepsBody);
    if (rb) {
      // The wreck is launched upwards at 20 m/s and moved to the Debris layer.
      EXPECT_FLOAT_EQ(rb->GetLinearVelocity().z, 20.0f);
      EXPECT_EQ(rb->mCollisionLayer, CollisionLayer::Debris);
    }
    auto* despawn = e->Components().GetComponentOfType<VantelDespawnComponent>();
    ASSERT_NE(despawn, nullptr);
    EXPECT_FLOAT_EQ(despawn->GetDespawnDelay(), 8.0f);
    // Each case gets an empty world, so the next case's vehicle does not meet this one's wreck.
    Vision::DeInitWorld();
  }
}

TEST_F(EnemyDeathTest, TheWreckIsRemovedEightSecondsAfterTheDeath) {
  VantelBaseEntity* e = vehicle("racingtub_lvl1");
  add<VantelEnemyExplodeOnDie>(e);
  ground();
  die(e);
  // The smart pointer keeps the wreck readable after its removal has begun.
  VSmartPtr<VantelBaseEntity> wreck = e;
  // At 60 frames a second, 8 s is 480 frames: after 478 the wreck must still be there, and after
  // 481 its removal must have begun.
  frame(60 * 8 - 2);
  EXPECT_FALSE(wreck->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  frame(3);
  EXPECT_TRUE(wreck->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
}

TEST_F(EnemyDeathTest, APoolBomberBlastsTheEnemiesAroundIt) {
  // Its blast kills a neighbour that blows up in turn: the chain ends with
  // both dead and the blast's own walk untouched.
  DeathWatch watch;
  // The neighbour is 6 m from the bomber and within its blast; the far one, 40 m away, is not.
  VantelBaseEntity* bomber = vehicle("poolbomber_lvl1", hkvVec3(0, 0, 1));
  VantelBaseEntity* neighbour = vehicle("poolbomber_lvl2", hkvVec3(0, 6, 1));
  VantelBaseEntity* far = vehicle("racingtub_lvl1", hkvVec3(0, 40, 1));
  for (VantelBaseEntity* e : {bomber, neighbour, far}) {
    // With 40 health each, one blast is enough to kill the neighbour.
    damageable(e, 40.0f);
    add<VantelEnemy>(e);
    add<VantelEnemyExplodeOnDie>(e);
  }
  die(bomber);
  // The bomber is announced first and the neighbour second, and nothing after them.
  EXPECT_EQ(watch.keys, (std::vector<std::string>{"poolbomber_lvl1", "poolbomber_lvl2"}));
  EXPECT_FLOAT_EQ(far->Components().GetComponentOfType<VantelDamageable>()->getDamage(), 0.0f);
}

// A player's buggy at full health (100) next to a pool bomber of either
// level when it dies is hurt badly by its blast but lives.
TEST_F(EnemyDeathTest, APoolBombersBlastDoesNotKillABuggyAtFullHealth) {
  for (const char* key : {"poolbomber_lvl1", "poolbomber_lvl2"}) {
    SCOPED_TRACE(key);
    VantelBaseEntity* bomber = vehicle(key, hkvVec3(0, 0, 1));
    add<VantelEnemyExplodeOnDie>(bomber);
    VantelBaseEntity* buggy = entity(hkvVec3(0, 5, 1));
    body(buggy, hkvVec3(1.6f, 2.8f, 0.6f), hkpMotion::MOTION_BOX_INERTIA, 800.0f, CollisionLayer::PlayerVehicle);
    VantelDamageable* health = damageable(buggy, 100.0f);
    die(bomber);
    // The buggy takes at least 40 of its 100 health but stays alive.
    EXPECT_GE(health->getDamage(), 40.0f);
    EXPECT_FALSE(health->isDead());
    Vision::DeInitWorld();
  }
}

TEST_F(EnemyDeathTest, AnExplosionPushesEachBodyOnceAndHurtsWithinItsDamageRadius) {
  struct Case {
    float distance;
    bool hurt;
  };
  // Centres of mass 1 m above the blast's height.
  const Case cases[] = {{3.0f, true}, {4.0f, true}, {4.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    VantelBaseEntity* e = vehicle("target", hkvVec3(c.distance, 0, 1));
    VantelDamageable* d = damageable(e, 500.0f);
    // The damage radius just reaches the centre, or stops just short of it.
    const float centre = std::sqrt(c.distance * c.distance + 1.0f);
    Vantel::spawnExplosion(hkvVec3(0, 0, 0), 10.0f, 1000.0f, centre + (c.hurt ? 0.001f : -0.001f), 40.0f,
                           CollisionLayer::All + CollisionLayer::GroupOffset, false);
    // The damage is all or nothing: the full 40 inside the radius and nothing 1 mm past it.
    EXPECT_FLOAT_EQ(d->getDamage(), c.hurt ? 40.0f : 0.0f);
    // One push of 1000 for the 1000 kg body: 1 m/s away from the blast.
    EXPECT_NEAR(e->Components().GetComponentOfType<VantelHavokRigidBody>()->GetLinearVelocity().getLength(),
                1.0f, 0.01f);
    Vision::DeInitWorld();
  }
}

TEST_F(EnemyDeathTest, ALooseTurretHeadFallsAsDebrisWithItsCarriersSpeed) {
  VantelBaseEntity* carrier = vehicle("carrier");
  // The carrier moves at 10 m/s along y, which the head's speed must keep.
  carrier->Components().GetComponentOfType<VantelHavokRigidBody>()->SetLinearVelocity(hkvVec3(0, 10, 0));
  VantelBaseEntity* head = child(carrier, "head", hkvVec3(0, 0, 1));
  head->SetMeshFile("#box 1 1 0.6");
  add<VantelWeaponTurret>(head);
  head->SetVisibleBitmask(1);
  add<VantelOnDieDetachPhysicalize>(head);
  die(carrier);
  EXPECT_EQ(head->GetParent(), nullptr);
  EXPECT_EQ(head->Components().GetComponentOfType<VantelWeaponTurret>(), nullptr);
  // The head was visible only under mask 1 before the death; afterwards it is visible under every
  // mask.
  EXPECT_EQ(head->GetVisibleBitmask(), 0xFFFFFFFFu);
  auto* rb = head->Components().GetComponentOfType<VantelHavokRigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->GetMotionType(), hkpMotion::MOTION_DYNAMIC);
  // The loose head gets a dynamic body of 250 kg on the Debris layer.
  EXPECT_FLOAT_EQ(rb->GetMass(), 250.0f);
  EXPECT_EQ(rb->mCollisionLayer, CollisionLayer::Debris);
  const hkvVec3 v = rb->GetLinearVelocity();
  EXPECT_FLOAT_EQ(v.z, 20.0f);
  // The head's sideways speed may differ from the carrier's 10 m/s by up to 15 m/s either way.
  EXPECT_GE(v.y, 10.0f - 15.0f);
  EXPECT_LE(v.y, 10.0f + 15.0f);
  ASSERT_NE(head->Components().GetComponentOfType<VantelDespawnComponent>(), nullptr);
}

TEST_F(EnemyDeathTest, APartWithoutBodyOrModelIsOnlyLetGoAndRemovedLater) {
  VantelBaseEntity* carrier = vehicle("carrier");
  VantelBaseEntity* part = child(carrier, "antenna", hkvVec3(0, 0, 1));
  add<VantelOnDieDetachPhysicalize>(part);
  die(carrier);
  EXPECT_EQ(part->GetParent(), nullptr);
  // With no model, no body is made for the part, but it is still set to despawn after 8 s.
  EXPECT_EQ(part->Components().GetComponentOfType<VantelHavokRigidBody>(), nullptr);
  auto* despawn = part->Components().GetComponentOfType<VantelDespawnComponent>();
  ASSERT_NE(despawn, nullptr);
  EXPECT_FLOAT_EQ(despawn->GetDespawnDelay(), 8.0f);
}

TEST_F(EnemyDeathTest, ARemovedEntityLetsItsEffectsFadeOutOnTheirOwn) {
  VantelBaseEntity* e = vehicle("mine");
  add<VantelOnDieRemove>(e);
  VSmartPtr<VisParticleEffect_cl> smoke = new VisParticleEffect_cl();
  smoke->SetObjectKey("fx");
  smoke->AttachToParent(e);
  VSmartPtr<VisParticleEffect_cl> other = new VisParticleEffect_cl();
  other->SetObjectKey("sparks");
  other->AttachToParent(e);
  die(e);
  EXPECT_TRUE(e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  // Only the effect keyed "fx" is detached and finished; "sparks" stays attached to the removed
  // entity.
  EXPECT_EQ(smoke->GetParent(), nullptr);
  EXPECT_TRUE(smoke->IsFinished());
  EXPECT_EQ(other->GetParent(), e);
}
