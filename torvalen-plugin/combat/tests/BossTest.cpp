// The boss's motion: the speed control that keeps it ahead of the nearest
// player, and the action that carries its keyframed body and children.
#include "WeaponWorld.h"
#include "combat/VantelBoss.h"

namespace {

TEST(BossSpeed, FollowsTheLeadWithinItsLimits) {
  struct Case {
    const char* what;
    float speed, lead, dt;
    float distanceForMaxImpulse;
    float expected;
  };
  const float minSpeed = 8.333334f, maxSpeed = 30.555557f;
  const Case cases[] = {
      {"too far ahead: stops dead", 20, 41, 0.1f, 20, 0},
      {"back in range after a stop: clamped up to the minimum", 0, 39, 0.1f, 20, minSpeed},
      {"ahead of the target: brakes fully beyond the impulse distance", 20, 30, 0.1f, 20, 19},
      {"ahead of the target: brakes by the share of the impulse distance", 20, 25, 0.1f, 50, 19.5f},
      {"ahead, no impulse distance: brakes fully", 20, 25, 0.1f, 0, 19},
      {"at the target: holds", 12, 20, 0.1f, 20, 12},
      {"half the target: half the acceleration", 10, 10, 0.1f, 20, 11},
      {"no impulse distance: full acceleration", 10, 10, 0.1f, 0, 12},
      {"player right behind: nearly no acceleration", 10, 0.2f, 0.1f, 20, 10.02f},
      {"boss behind the player: no acceleration", 10, -5, 0.1f, 20, 10},
      {"boss behind the player and slow: the minimum", 5, -5, 0.1f, 20, minSpeed},
      {"never above the maximum", 30, 19, 1.0f, 1, maxSpeed},
      {"never below the minimum while braking", 9, 39, 1.0f, 20, minSpeed},
  };
  for (const Case& c : cases) {
    VantelBoss boss;
    boss.mDistanceForMaxImpulse = c.distanceForMaxImpulse;
    boss.setCurrentSpeed(c.speed);
    boss.updateSpeed(c.lead, c.dt);
    EXPECT_NEAR(boss.getCurrentSpeed(), c.expected, 1e-4f) << c.what;
  }
}

// A boss body with children in a world with a player behind it; every frame
// runs the physics step and the after-step event as the main tick does.
class BossTest : public WeaponWorld {
protected:
  void bossFrames(int count) {
    for (int i = 0; i < count; ++i) {
      tick();
      module->RunPhysics(Frame);
      module->FetchPhysicsResults();
      Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback);
      Vision::Game.ProcessMessageQueue();
    }
  }
  static hkpRigidBody* hk(VantelHavokRigidBody* rb) { return rb->GetHkRigidBody(); }

  // A boss at y = 20 with a turret child and a grandchild beside it.
  void makeBoss() {
    bossEntity = entity(hkvVec3(0, 20, 3));
    bossBody = body(bossEntity, hkvVec3(4, 4, 2), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
    turret = entity(hkvVec3(2, 22, 5), bossEntity);
    turretBody = body(turret, hkvVec3(1, 1, 1), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
    gun = entity(hkvVec3(2, 23, 6), turret);
    gunBody = body(gun, hkvVec3(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
  }
  VantelBoss* addBoss() {
    auto* boss = new VantelBoss();
    EXPECT_EQ(bossEntity->AddComponent(boss), 1);
    return boss;
  }

  VantelBaseEntity* bossEntity = nullptr;
  VantelBaseEntity* turret = nullptr;
  VantelBaseEntity* gun = nullptr;
  VantelHavokRigidBody* bossBody = nullptr;
  VantelHavokRigidBody* turretBody = nullptr;
  VantelHavokRigidBody* gunBody = nullptr;
};

TEST_F(BossTest, CarriesItsKeyframedChildrenAlongY) {
  makeBoss();
  DamageLog log;
  playerBuggy(PlayerNumber::Player1, hkvVec3(0, 0, 0), log); // 20 m behind: the target lead
  VantelBoss* boss = addBoss();
  HavokBossAction* action = boss->getAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(hk(bossBody)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
  EXPECT_EQ(action->getNumChildren(), 2); // depth first: the turret and its gun
  EXPECT_EQ(action->getChild(0), hk(turretBody));
  EXPECT_EQ(action->getChild(1), hk(gunBody));
  EXPECT_FLOAT_EQ(action->getChildOffset(1).y, 3.0f);
  EXPECT_EQ(hk(gunBody)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);

  bossFrames(60);
  // At the target lead the speed holds at its start (8, clamped to the
  // minimum): about 8.3 m in a second, children alike.
  EXPECT_NEAR(boss->getCurrentSpeed(), 8.333334f, 1e-4f);
  const float moved = hk(bossBody)->getPosition().y - 20.0f;
  EXPECT_NEAR(moved, 8.333f, 0.4f);
  EXPECT_NEAR(hk(turretBody)->getPosition().y - 22.0f, moved, 1e-3f);
  EXPECT_NEAR(hk(gunBody)->getPosition().y - 23.0f, moved, 1e-3f);
  EXPECT_NEAR(hk(gunBody)->getPosition().x, 2.0f, 1e-4f);
  EXPECT_NEAR(hk(bossBody)->getPosition().z, 3.0f, 1e-4f); // a fixed height
}

TEST_F(BossTest, StopsWhenFarAheadAndWaitsForThePlayer) {
  makeBoss();
  DamageLog log;
  VantelBaseEntity* buggy = playerBuggy(PlayerNumber::Player1, hkvVec3(0, -30, 0), log); // 50 m behind
  VantelBoss* boss = addBoss();
  bossFrames(1);
  EXPECT_EQ(boss->getCurrentSpeed(), 0.0f);
  bossFrames(30);
  EXPECT_NEAR(hk(bossBody)->getPosition().y, 20.0f, 0.2f);
  // The player catches up past the stopping distance: the boss sets off at
  // its minimum speed.
  buggy->SetPosition(hkvVec3(0, -10, 0));
  bossFrames(1);
  EXPECT_NEAR(boss->getCurrentSpeed(), boss->mMinSpeed, 1e-4f);
}

TEST_F(BossTest, ChildrenThatStopBeingKeyframedAreLeftBehind) {
  makeBoss();
  DamageLog log;
  playerBuggy(PlayerNumber::Player1, hkvVec3(0, 0, 0), log);
  VantelBoss* boss = addBoss();
  HavokBossAction* action = boss->getAction();
  bossFrames(10);
  // The turret is knocked off to the side: it falls and no longer follows.
  module->MarkForWrite();
  hk(turretBody)->setMotionType(hkpMotion::MOTION_DYNAMIC);
  hk(turretBody)->setPosition(hkVector4(10, hk(turretBody)->getPosition().y, 5));
  hk(turretBody)->setLinearVelocity(hkVector4());
  module->UnmarkForWrite();
  bossFrames(1);
  ASSERT_EQ(action->getNumChildren(), 1);
  EXPECT_EQ(action->getChild(0), hk(gunBody));
  const float turretY = hk(turretBody)->getPosition().y;
  bossFrames(30);
  EXPECT_NEAR(hk(turretBody)->getPosition().y, turretY, 0.1f);
  EXPECT_LT(hk(turretBody)->getPosition().z, 4.0f); // falling
  EXPECT_GT(hk(gunBody)->getPosition().y - 23.0f, 4.0f);
  // A child that leaves the world is let go as well.
  gun->RemoveComponent(gunBody);
  EXPECT_EQ(action->getNumChildren(), 0);
  bossFrames(2);
}

TEST_F(BossTest, AStoppedBossStandsAndOneWithoutPlayersHoldsItsSpeed) {
  makeBoss();
  VantelBoss* boss = addBoss();
  boss->setCurrentSpeed(12.0f);
  bossFrames(30); // nobody to keep ahead of
  EXPECT_FLOAT_EQ(boss->getCurrentSpeed(), 12.0f);
  const float y = hk(bossBody)->getPosition().y;
  EXPECT_NEAR(y - 20.0f, 6.0f, 0.4f);
  boss->onStop();
  bossFrames(30);
  EXPECT_NEAR(hk(bossBody)->getPosition().y, y, 1e-3f);
  EXPECT_NEAR(hk(gunBody)->getPosition().y, y + 3.0f, 1e-3f);
}

TEST_F(BossTest, WithoutARigidBodyItOnlyWaits) {
  bossEntity = entity(hkvVec3(0, 20, 3));
  VSmartPtr<VantelBoss> boss = new VantelBoss();
  VString error;
  EXPECT_FALSE(boss->CanAttachToObject(bossEntity, error));
  EXPECT_STREQ(error.AsChar(), "VlHavokChassisComponent needs a VantelHavokRigidBody on the same Entity");
  // Started on an entity without a body (as an unchecked add would): no
  // action, and the step's event does nothing.
  boss->SetOwner(bossEntity);
  boss->onStart();
  EXPECT_EQ(boss->getAction(), nullptr);
  bossFrames(3);
  boss->SetOwner(nullptr);
}

// Children the scene makes after the boss started join at the first step.
TEST_F(BossTest, ChildrenMadeAfterTheStartJoinAtTheFirstStep) {
  bossEntity = entity(hkvVec3(0, 20, 3));
  bossBody = body(bossEntity, hkvVec3(4, 4, 2), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
  VantelBoss* boss = addBoss();
  EXPECT_EQ(boss->getAction()->getNumChildren(), 0);
  turret = entity(hkvVec3(2, 22, 5), bossEntity);
  turretBody = body(turret, hkvVec3(1, 1, 1), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::EnemyVehicle);
  bossFrames(1);
  EXPECT_EQ(boss->getAction()->getNumChildren(), 1);
  EXPECT_EQ(hk(turretBody)->getMotionType(), hkpMotion::MOTION_KEYFRAMED);
}

} // namespace
