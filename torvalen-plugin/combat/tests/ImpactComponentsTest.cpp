// The impact listeners: damage by impact strength with the player and
// shield exceptions, self-damage, death on impact and the bumper. Impacts
// are handed in as the impact dispatch does; the bumper pushes a real body.
#include "CombatWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageOnImpact.h"
#include "combat/VantelDieOnImpact.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelPlayerProperty.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

class ImpactComponentsTest : public CombatWorld {
protected:
  // A unit whose damage is logged, optionally marked as a player's.
  VantelBaseEntity* victim(DamageLog& log, int player = -1, bool shieldUp = false) {
    // Every victim sits at (0, 5, 0) and has its take-damage caller created, so the log receives
    // each hit the listeners under test hand out.
    VantelBaseEntity* v = entity(hkvVec3(0, 5, 0));
    VantelCompoundInterface* c = VantelBaseEntity::findOrCreateCompoundInterface(v);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(c)
        ->listeners.AppendOnce(&log);
    // A negative player number leaves the unit without a player property, which the ram cases
    // treat as an enemy unit.
    if (player >= 0) {
      auto* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(c);
      p->belongsToPlayer = true;
      p->playerNumber = static_cast<PlayerNumber::Enum>(player);
      // A raised shield is modelled only by clearing takesImpactDamage; the ram case "enemy rams a
      // shielded player" expects no hit from that alone.
      p->takesImpactDamage = !shieldUp;
    }
    return v;
  }
  // The rammer carries the damage component; when it has a player number, the ram cases expect
  // that number as the hit's source (player 2 is number 1), otherwise source 2.
  VantelBaseEntity* rammer(int player = -1) {
    VantelBaseEntity* r = entity(hkvVec3());
    if (player >= 0) {
      auto* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(
          VantelBaseEntity::findOrCreateCompoundInterface(r));
      p->belongsToPlayer = true;
      p->playerNumber = static_cast<PlayerNumber::Enum>(player);
    }
    return r;
  }
  // The time guards count from 0: the first impacts come later.
  void pastTheTimeGuards() {
    // Ten ticks put the clock past the listeners' time guards, so the first impact a test hands in
    // is not dropped for coming too early.
    for (int i = 0; i < 10; ++i)
      tick();
  }
  static VantelImpactInfo impactOf(VantelBaseEntity* sensor, VisBaseEntity_cl* other, float strength) {
    VantelImpactInfo i;
    i.sensorEntity = sensor;
    i.otherEntity = other;
    // A null other entity makes the impact a hit on static geometry: the mesh pointer is set
    // non-null only so the listeners see a static hit.
    i.staticMesh = other ? nullptr : reinterpret_cast<VisStaticMeshInstance_cl*>(0x1);
    i.strength = strength;
    return i;
  }
};

} // namespace

// Worked case: strength 20 is halfway through the range 10..30, so it gets half of the damage
// range 0..20, giving 10. Strength at or below the minimum impact gives the minimum damage (4 in
// the sixth case), and at or above the maximum it gives the maximum. When minImpact equals
// maxImpact, every strength gets the maximum damage, even 1.
TEST(DamageFromStrength, FollowsTheThresholds) {
  struct Case {
    float strength, minImpact, maxImpact, minDamage, maxDamage, damage;
  };
  const Case cases[] = {
      {5, 10, 30, 0, 20, 0},   {10, 10, 30, 0, 20, 0}, {20, 10, 30, 0, 20, 10}, {30, 10, 30, 0, 20, 20},
      {90, 10, 30, 0, 20, 20}, {10, 10, 30, 4, 20, 4}, {15, 10, 10, 4, 20, 20}, {1, 10, 10, 4, 20, 20},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VantelDamageOnImpact::damageFromStrength(c.strength, c.minImpact, c.maxImpact,
                                                             c.minDamage, c.maxDamage),
                    c.damage)
        << c.strength << " in " << c.minImpact << ".." << c.maxImpact;
}

// Damage is blocked between two players and against a player with takesImpactDamage cleared;
// strength 9.9 is too weak, and exactly 10 (the minimum) still hurts.
TEST_F(ImpactComponentsTest, RamDamageRespectsPlayersAndShields) {
  struct Case {
    const char* what;
    int rammerPlayer, victimPlayer;
    bool shield;
    float strength;
    bool damages;
    int source;
  };
  const Case cases[] = {
      {"enemy rams enemy", -1, -1, false, 20, true, 2},
      {"player 2 rams an enemy", 1, -1, false, 20, true, 1},
      {"player 1 rams player 2", 0, 1, false, 20, false, 0},
      {"enemy rams a shielded player", -1, 0, true, 20, false, 0},
      {"enemy rams an open player", -1, 0, false, 20, true, 2},
      {"too weak", -1, -1, false, 9.9f, false, 0},
      {"exactly the minimum", -1, -1, false, 10, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageLog log;
    VantelBaseEntity* v = victim(log, c.victimPlayer, c.shield);
    VantelBaseEntity* r = rammer(c.rammerPlayer);
    auto* ram = new VantelDamageOnImpact();
    ram->mDamageType = VantelDamageOnImpact::ChoiceRam;
    // AddComponent returns 1 when the entity accepts the component; the test asserts this before
    // it relies on the component being attached.
    ASSERT_EQ(r->AddComponent(ram), 1);
    pastTheTimeGuards();
    const VantelImpactInfo impact = impactOf(r, v, c.strength);
    // onImpact is called directly with a built impact, just as the impact dispatch would call it,
    // so no physics contact is needed.
    ram->onImpact(&impact);
    ASSERT_EQ(log.hits.size(), c.damages ? 1u : 0u);
    if (c.damages) {
      EXPECT_EQ(log.hits[0].type, DamageType::Ram);
      EXPECT_EQ(log.hits[0].source, c.source);
    }
  }
}

TEST_F(ImpactComponentsTest, EditorChoicesPassTheirDamageTypes) {
  const std::pair<int, int> choices[] = {{VantelDamageOnImpact::ChoiceAny, DamageType::Any},
                                         {VantelDamageOnImpact::ChoiceRam, DamageType::Ram},
                                         {VantelDamageOnImpact::ChoiceShot, DamageType::Shot},
                                         {VantelDamageOnImpact::ChoiceZone, DamageType::Zone}};
  // Each editor choice gets a fresh victim and rammer. Strength 50 is well past the thresholds, so
  // each choice must produce exactly one hit carrying its matching damage type.
  for (auto [choice, type] : choices) {
    DamageLog log;
    VantelBaseEntity* v = victim(log);
    VantelBaseEntity* r = rammer();
    auto* ram = new VantelDamageOnImpact();
    ram->mDamageType = choice;
    ASSERT_EQ(r->AddComponent(ram), 1);
    pastTheTimeGuards();
    const VantelImpactInfo impact = impactOf(r, v, 50.0f);
    ram->onImpact(&impact);
    ASSERT_EQ(log.hits.size(), 1u);
    EXPECT_EQ(log.hits[0].type, type);
  }
}

TEST_F(ImpactComponentsTest, RamDamageComesAtMostEveryTwentiethSecondAndNeverFromStatics) {
  DamageLog log;
  VantelBaseEntity* v = victim(log);
  VantelBaseEntity* r = rammer();
  auto* ram = new VantelDamageOnImpact();
  ASSERT_EQ(r->AddComponent(ram), 1);
  pastTheTimeGuards();
  const VantelImpactInfo impact = impactOf(r, v, 30.0f);
  const VantelImpactInfo wall = impactOf(r, nullptr, 30.0f);
  // An impact with no other entity (static geometry) never produces ram damage, however strong it
  // is.
  ram->onImpact(&wall);
  EXPECT_TRUE(log.hits.empty());
  ram->onImpact(&impact);
  // The second hit in the same frame and the one a tick later both fall inside the twentieth of a
  // second and are dropped.
  ram->onImpact(&impact); // same frame
  tick();                 // 1/60 s later
  ram->onImpact(&impact);
  EXPECT_EQ(log.hits.size(), 1u);
  // Three more ticks make four in total, 4/60 s ≈ 0.067 s, which is past 0.05 s, so the next
  // impact counts again.
  for (int i = 0; i < 3; ++i)
    tick();
  ram->onImpact(&impact);
  EXPECT_EQ(log.hits.size(), 2u);
}

TEST_F(ImpactComponentsTest, SelfDamageByImpactKindEveryHalfSecond) {
  struct Case {
    int kind;
    bool staticHit;
    bool damages;
  };
  // Statics damages only on static hits, Dynamics only on bodies, and Both on either; the unknown
  // kind 7 damages on neither.
  const Case cases[] = {{ImpactKind::Statics, true, true},
                        {ImpactKind::Statics, false, false},
                        {ImpactKind::Dynamics, false, true},
                        {ImpactKind::Dynamics, true, false},
                        {ImpactKind::Both, true, true},
                        {ImpactKind::Both, false, true},
                        {7, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " static " << c.staticHit);
    DamageLog log;
    VantelBaseEntity* self = victim(log);
    VantelBaseEntity* other = entity(hkvVec3());
    auto* selfDamage = new VantelDamageSelfOnImpact();
    selfDamage->mImpactTyp = c.kind;
    ASSERT_EQ(self->AddComponent(selfDamage), 1);
    // Thirty-one ticks of 1/60 s get past the half-second guard; thirty would end exactly on it.
    for (int i = 0; i < 31; ++i)
      tick();
    const VantelImpactInfo impact = impactOf(self, c.staticHit ? nullptr : other, 20.0f);
    selfDamage->onImpact(&impact);
    ASSERT_EQ(log.hits.size(), c.damages ? 1u : 0u);
    if (!c.damages)
      continue;
    EXPECT_EQ(log.hits[0].type, DamageType::Any);
    // Self-damage is reported as type Any with source 2, the same source a non-player rammer
    // gives.
    EXPECT_EQ(log.hits[0].source, 2);
    // Within half a second nothing more.
    tick();
    selfDamage->onImpact(&impact);
    EXPECT_EQ(log.hits.size(), 1u);
  }
}

TEST_F(ImpactComponentsTest, SelfDamageNeedsMoreThanTheMinimum) {
  DamageLog log;
  VantelBaseEntity* self = victim(log);
  auto* selfDamage = new VantelDamageSelfOnImpact();
  ASSERT_EQ(self->AddComponent(selfDamage), 1);
  for (int i = 0; i < 31; ++i)
    tick();
  VantelImpactInfo impact = impactOf(self, nullptr, 10.0f);
  // Strength exactly 10 does nothing here, while the ram damage above hurts at exactly 10:
  // self-damage needs strictly more.
  selfDamage->onImpact(&impact);
  EXPECT_TRUE(log.hits.empty());
  impact.strength = 10.5f;
  selfDamage->onImpact(&impact);
  EXPECT_EQ(log.hits.size(), 1u);
}

TEST_F(ImpactComponentsTest, DieOnImpactDiesOnceWhateverComesAfter) {
  struct Case {
    const char* what;
    int kind;
    bool staticFirst;
    bool diesOnFirst;
  };
  const Case cases[] = {{"statics hit a wall", ImpactKind::Statics, true, true},
                        {"statics hit a body", ImpactKind::Statics, false, false},
                        {"dynamics hit a body", ImpactKind::Dynamics, false, true},
                        {"both hit a wall", ImpactKind::Both, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantelBaseEntity* bullet = entity(hkvVec3());
    VantelBaseEntity* other = entity(hkvVec3(0, 3, 0));
    DeathLog deaths;
    auto* die = new VantelDieOnImpact();
    die->mImpactTyp = c.kind;
    ASSERT_EQ(bullet->AddComponent(die), 1);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
        bullet->getCompoundInterface())
        ->listeners.AppendOnce(&deaths);
    const VantelImpactInfo first = impactOf(bullet, c.staticFirst ? nullptr : other, 5.0f);
    die->onImpact(&first);
    // Whatever the first impact did, the later impact and triggerDie leave the count at 1. In the
    // "statics hit a body" case, the death comes from triggerDie.
    EXPECT_EQ(deaths.count, c.diesOnFirst ? 1 : 0);
    die->onImpact(&first);
    die->triggerDie();
    EXPECT_EQ(deaths.count, 1);
    EXPECT_EQ(deaths.lastType, DamageType::Any);
    EXPECT_EQ(deaths.lastSource, 2);
    // rearm clears the died state, so the next triggerDie reports a second death.
    die->rearm();
    die->triggerDie();
    EXPECT_EQ(deaths.count, 2);
  }
}

TEST_F(ImpactComponentsTest, TheBumperPushesAlongItsDirectionOncePerCoolDown) {
  VantelBaseEntity* bumperEntity = entity(hkvVec3(0, 0, 1));
  // A yaw of 90 turns the bumper's local x onto world y, so the push is expected along +y and not
  // along x.
  bumperEntity->SetOrientation(90.0f, 0.0f, 0.0f); // local x looks along world y
  body(bumperEntity, hkvVec3(1, 1, 1), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::All);
  // The bumper needs the impact sensor on its entity before it is added; the last test shows
  // AddComponent refusing it otherwise.
  ASSERT_EQ(bumperEntity->AddComponent(new VantelHavokImpactSensor()), 1);
  auto* bumper = new VantelBumper();
  bumper->mBumpStrength = 100.0f;
  bumper->mCoolDown = 1.0f;
  ASSERT_EQ(bumperEntity->AddComponent(bumper), 1);

  VantelBaseEntity* ball = entity(hkvVec3(5, 0, 20));
  VantelHavokRigidBody* ballBody =
      body(ball, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 10.0f, CollisionLayer::All);
  VantelBaseEntity* bodiless = entity(hkvVec3(-5, 0, 1));

  // Quarter seconds add up exactly.
  for (int i = 0; i < 8; ++i)
    tick(0.25);
  // A unit without a body: nothing, and the cool-down does not start.
  VantelImpactInfo impact = impactOf(bumperEntity, bodiless, 5.0f);
  // The bodiless unit has no rigid body to push, so nothing happens; the ball's bump right after
  // it proves the cool-down did not start.
  bumper->onImpact(&impact);
  impact.otherEntity = ball;
  bumper->onImpact(&impact);
  const hkvVec3 v = ballBody->GetLinearVelocity();
  EXPECT_NEAR(v.x, 0.0f, 0.01f);
  // The push is an impulse of mBumpStrength along the bumper's direction: 100 over 10 kg gives 10
  // m/s.
  EXPECT_NEAR(v.y, 10.0f, 0.01f); // 100 / 10 kg
  // Exactly the cool-down later: ignored; later: bumps again.
  for (int i = 0; i < 4; ++i)
    tick(0.25);
  // Four quarter ticks come to exactly 1.0 s, equal to mCoolDown, and the bump is ignored: the
  // cool-down must be strictly exceeded.
  bumper->onImpact(&impact);
  EXPECT_NEAR(ballBody->GetLinearVelocity().y, 10.0f, 0.01f);
  tick(0.25);
  bumper->onImpact(&impact);
  // At 1.25 s the bump adds a second 10 m/s on top of the first rather than setting the velocity.
  EXPECT_NEAR(ballBody->GetLinearVelocity().y, 20.0f, 0.01f);
}

TEST_F(ImpactComponentsTest, BumperNeedsAnImpactSensor) {
  VantelBaseEntity* e = entity(hkvVec3());
  auto* bumper = new VantelBumper();
  // Without an impact sensor AddComponent returns 0 and warns, leaving the bumper unattached, so
  // the test deletes it itself.
  EXPECT_EQ(e->AddComponent(bumper), 0);
  EXPECT_TRUE(capture.saw("VantelBumper needs a VantelHavokImpactSensor"))
      << (capture.warnings.empty() ? "" : capture.warnings.back());
  delete bumper;
}
