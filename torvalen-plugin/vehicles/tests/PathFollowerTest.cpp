// Path followers: timing along a path, speed keys, next paths, loops and
// the shared target action of a physical entity.
#include <gtest/gtest.h>

#include "VehicleWorld.h"
#include "engine/scene/VisPath_cl.h"
#include "vehicles/VantelEasyTransform.h"
#include "vehicles/VantelHavokTargetAction.h"
#include "vehicles/VantelPathFollower.h"

namespace {

class PathFollowerTest : public VehicleWorld {
protected:
  // A straight path along +y from `from`, `length` metres long.
  VisPath_cl* path(const char* key, const hkvVec3& from, float length) {
    auto* p = new VisPath_cl();
    p->SetObjectKey(key);
    p->SetPosition(from);
    p->AddPathNode(hkvVec3(0, 0, 0));
    p->AddPathNode(hkvVec3(0, length * 0.5f, 0));
    p->AddPathNode(hkvVec3(0, length, 0));
    Vision::Game.registerSceneObject(p);
    return p;
  }
  VantelPathFollower* follower(VantelBaseEntity* e, const char* key, float speed, bool loop) {
    auto* f = new VantelPathFollower();
    f->mPathToFollowKey = key;
    f->mSpeedInMeterPerSecond = speed;
    f->mLoop = loop ? TRUE : FALSE;
    EXPECT_EQ(e->AddComponent(f), 1);
    return f;
  }
  static void run(VantelPathFollower* f, int steps) {
    for (int i = 0; i < steps; ++i)
      f->step(1.0f / 60.0f);
  }
  VMessageCapture capture;
};

} // namespace

// 300 m at 15 m/s: 20 s from start to end, then it stops there.
TEST_F(PathFollowerTest, ThreeHundredMetresAtFifteenTakeTwentySeconds) {
  path("loop", hkvVec3(0, 0, 1), 300.0f);
  VantelBaseEntity* e = entity(hkvVec3());
  VantelPathFollower* f = follower(e, "loop", 15.0f, false);
  ASSERT_NE(f->getPath(), nullptr);
  EXPECT_NEAR(f->getMeterToPathFactor(), 1.0f / 300.0f, 1e-6f);
  run(f, 20 * 60 - 6);
  EXPECT_TRUE(f->isMoving());
  EXPECT_NEAR(e->GetPosition().y, 300.0f - 1.5f, 0.05f);
  EXPECT_NEAR(e->GetOrientation().x, 90.0f, 0.01f); // facing along +y
  run(f, 12);
  EXPECT_FALSE(f->isMoving());
  EXPECT_EQ(f->getPathPosition(), 1.0f);
  EXPECT_NEAR(e->GetPosition().y, 300.0f, 1e-3f);

  // Looping, it starts over.
  VantelBaseEntity* looper = entity(hkvVec3());
  VantelPathFollower* l = follower(looper, "loop", 15.0f, true);
  run(l, 20 * 60 + 60);
  EXPECT_TRUE(l->isMoving());
  EXPECT_NEAR(l->getPathPosition(), 15.0f / 300.0f, 1e-3f);
}

// Keys at 100 m (5 m/s) and 200 m (25 m/s): 5 before the first, 15 halfway
// between, 25 after the last.
TEST_F(PathFollowerTest, SpeedKeys) {
  path("road", hkvVec3(), 300.0f);
  VantelPathFollower* f = follower(entity(hkvVec3()), "road", 15.0f, false);
  f->addKey(100.0f, 5.0f);
  f->addKey(200.0f, 25.0f);
  f->addKey(150.0f, 99.0f);
  EXPECT_EQ(f->getKeyCount(), 2);
  EXPECT_EQ(capture.warnings.back(), "VantelPathFollower: Keys müssen immer in aufsteigender Reihenfolge geaddet werden!");
  struct Case {
    float metres;
    float speed;
  };
  for (const Case& c : {Case{50.0f, 5.0f}, Case{150.0f, 15.0f}, Case{250.0f, 25.0f}}) {
    f->clearKeys();
    f->addKey(100.0f, 5.0f);
    f->addKey(200.0f, 25.0f);
    f->setPathPosition(c.metres / 300.0f);
    f->step(0.0f);
    EXPECT_NEAR(f->getSpeed() * 300.0f, c.speed, 1e-3f) << c.metres << " m";
  }
}

// A next path half as long doubles the fraction per second and keeps the
// metres per second; a path without length is refused.
TEST_F(PathFollowerTest, NextPathsAndEmptyPaths) {
  path("first", hkvVec3(), 100.0f);
  VisPath_cl* second = path("second", hkvVec3(0, 100, 0), 50.0f);
  VantelPathFollower* f = follower(entity(hkvVec3()), "first", 10.0f, false);
  f->setNextPathObject(second);
  f->setPathPosition(0.99f);
  run(f, 12); // 2 m: 1 m onto the next path
  EXPECT_EQ(f->getPath(), second);
  EXPECT_NEAR(f->getSpeed(), 10.0f / 50.0f, 1e-5f);
  EXPECT_NEAR(f->getPathPosition(), 1.0f / 50.0f, 1e-3f);

  auto* empty = new VisPath_cl();
  Vision::Game.registerSceneObject(empty);
  f->setPathObject(empty);
  EXPECT_EQ(f->getPath(), second);
  VantelPathFollower* none = follower(entity(hkvVec3()), "", 10.0f, false);
  EXPECT_EQ(none->getPath(), nullptr) << "an empty key names no path";
}

// A physical follower keyframes its body through the shared action; its
// stop leaves the action to the easy transform on the same body.
TEST_F(PathFollowerTest, PhysicalFollowerSharesTheTargetAction) {
  path("boat", hkvVec3(0, 0, 1), 60.0f);
  VantelBaseEntity* boat = entity(hkvVec3(0, 0, 1));
  VantelHavokRigidBody* rb = body(boat, hkvVec3(2, 4, 1), hkpMotion::MOTION_DYNAMIC, 800.0f, CollisionLayer::EnemyVehicle);
  auto* bob = new VantelEasyTransform();
  bob->mAdditiveTransformation = TRUE;
  ASSERT_EQ(boat->AddComponent(bob), 1);
  VantelPathFollower* f = follower(boat, "boat", 12.0f, true);
  ASSERT_NE(f->getTargetAction(), nullptr);
  EXPECT_EQ(f->getTargetAction(), bob->getTargetAction());
  EXPECT_EQ(f->getTargetAction()->mMode, VantelHavokTargetAction::Keyframe);
  frame(120);
  EXPECT_NEAR(rb->GetHkRigidBody()->getPosition().y, 24.0f, 0.5f);

  VantelHavokTargetAction* shared = f->getTargetAction();
  boat->RemoveComponent(f);
  EXPECT_EQ(VantelHavokTargetAction::find(rb->GetHkRigidBody()), shared);
  EXPECT_EQ(bob->getTargetAction(), shared);
  EXPECT_NE(shared->getWorld(), nullptr);
}
