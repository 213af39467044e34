// The shared target action, the keyframed child and the simple sector
// movement in a physics world with the game's values: one floating box, its
// target action and, for the movement, a straight track along +y.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "physics/kit/hkpConstraintInstance.h"
#include "players/VantelInputProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelHavokKeyframedChild.h"
#include "vehicles/VantelHavokTargetAction.h"
#include "vehicles/VantelSimpleSectorMovement.h"

namespace {

constexpr float kDegrees = 0.017453292f;

class TargetMoversTest : public VehicleWorld {
protected:
  // A 1 m box of 100 kg without gravity, standing still at `at`.
  VantelBaseEntity* floater(const hkvVec3& at, VantelHavokRigidBody** rb = nullptr) {
    VantelBaseEntity* e = entity(at);
    VantelHavokRigidBody* body =
        this->body(e, hkvVec3(1, 1, 1), hkpMotion::MOTION_DYNAMIC, 100.0f, CollisionLayer::All);
    body->GetHkRigidBody()->setGravityFactor(0.0f);
    if (rb)
      *rb = body;
    return e;
  }
  VantelHavokTargetAction* actionOf(VantelBaseEntity* e) {
    return VantelHavokTargetAction::find(
        e->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody());
  }
  // A 20 m wide road from y = 0 to y = 400 along +y: lateral 0 on the left
  // (x = -10), 1 on the right (x = 10).
  void straightTrack() {
    mapper = new VantelSectorMapper();
    VantelSectorMapper::sGlobalManager = mapper;
    mapper->appendSector(hkvVec2(-10, 0), hkvVec2(-10, 400), hkvVec2(10, 400), hkvVec2(10, 0));
  }
  void TearDown() override {
    VehicleWorld::TearDown();
    VantelSectorMapper::sGlobalManager = nullptr;
    delete mapper;
  }

  VantelSectorMapper* mapper = nullptr;
  VMessageCapture capture;
};

} // namespace

// Velocity control: the force grows with the velocity error up to its full
// value at 20 km/h, vanishes below 1 km/h and stays on the body while no new
// target comes.
TEST_F(TargetMoversTest, VelocityControlForceFollowsTheError) {
  struct Case {
    float error; // m/s
    float share; // of mMaxForce
  };
  const Case cases[] = {{0.2f, 0.0f}, {2.8f, 2.8f / 5.5555553f}, {5.5555553f, 1.0f}, {10.0f, 1.0f}};
  for (const Case& c : cases) {
    VantelHavokRigidBody* rb = nullptr;
    floater(hkvVec3(0, 0, 5), &rb);
    auto* action = new VantelHavokTargetAction(rb->GetHkRigidBody());
    world()->addAction(action);
    action->mMode = VantelHavokTargetAction::VelocityControl;
    action->mTargetVelocity = hkVector4(0, c.error, 0);
    action->mVelocityTargetSet = 1;
    frame();
    EXPECT_NEAR(action->mForce.length3(), c.share * action->mMaxForce, 1.0f) << c.error;
    EXPECT_EQ(action->mVelocityTargetSet, 0) << "cleared after the step";
    // No new target: the same force again, so the box keeps speeding up.
    const hkVector4 force = action->mForce;
    const float speed = rb->GetHkRigidBody()->getLinearVelocity().y;
    frame();
    EXPECT_FLOAT_EQ(action->mForce.y, force.y) << c.error;
    if (c.share > 0.0f)
      EXPECT_GT(rb->GetHkRigidBody()->getLinearVelocity().y, speed) << c.error;
    action->removeReference();
    Vision::DeInitWorld();
  }
}

// The turn: below 2 degrees nothing, then an angular speed growing to the
// full 0.5 rad/s at 10 degrees, about the axis towards the target.
TEST_F(TargetMoversTest, VelocityControlTurnsTowardsTheTargetRotation) {
  struct Case {
    float degrees;
    float angularSpeed;
  };
  const Case cases[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {5.0f, 0.25f}, {-5.0f, -0.25f}, {30.0f, 0.5f}};
  for (const Case& c : cases) {
    VantelHavokRigidBody* rb = nullptr;
    floater(hkvVec3(0, 0, 5), &rb);
    auto* action = new VantelHavokTargetAction(rb->GetHkRigidBody());
    world()->addAction(action);
    action->mMode = VantelHavokTargetAction::VelocityControl;
    action->mTargetRotation = hkQuaternion(hkVector4(0, 0, 1), c.degrees * kDegrees);
    frame();
    EXPECT_NEAR(rb->GetHkRigidBody()->getAngularVelocity().z, c.angularSpeed, 1e-3f) << c.degrees;
    action->removeReference();
    Vision::DeInitWorld();
  }
}

// rotateBy composes onto the target for one step only: two turns of 1.5
// degrees are enough to act, one alone is not.
TEST_F(TargetMoversTest, RotateByComposesForOneStep) {
  VantelHavokRigidBody* rb = nullptr;
  floater(hkvVec3(0, 0, 5), &rb);
  auto* action = new VantelHavokTargetAction(rb->GetHkRigidBody());
  world()->addAction(action);
  action->mMode = VantelHavokTargetAction::VelocityControl;
  const hkQuaternion small(hkVector4(0, 0, 1), 1.5f * kDegrees);
  action->rotateBy(small);
  action->rotateBy(small);
  frame();
  EXPECT_NEAR(rb->GetHkRigidBody()->getAngularVelocity().z, 0.5f * 3.0f / 10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(action->mStepRotation.w, 1.0f);

  rb->GetHkRigidBody()->setAngularVelocity(hkVector4());
  rb->GetHkRigidBody()->setRotation(hkQuaternion());
  action->rotateBy(small);
  frame();
  EXPECT_FLOAT_EQ(rb->GetHkRigidBody()->getAngularVelocity().z, 0.0f);
  action->removeReference();
}

// Key frame mode reaches the target pose in the key-frame time; a key-frame
// time of 0 reaches it within the step instead of dividing by zero.
TEST_F(TargetMoversTest, KeyframeModeReachesTheTargetPose) {
  for (float keyframeTime : {1.0f / 60.0f, 0.0f}) {
    VantelHavokRigidBody* rb = nullptr;
    floater(hkvVec3(0, 0, 5), &rb);
    auto* action = new VantelHavokTargetAction(rb->GetHkRigidBody());
    world()->addAction(action);
    action->mMode = VantelHavokTargetAction::Keyframe;
    action->mKeyframeTime = keyframeTime;
    action->mTargetPosition = hkVector4(1, 0, 5);
    action->mKeyframeTargetSet = 1;
    frame();
    const hkVector4 p = rb->GetHkRigidBody()->getPosition();
    EXPECT_NEAR(p.x, 1.0f, 0.02f) << keyframeTime;
    EXPECT_NEAR(p.z, 5.0f, 0.02f) << keyframeTime;
    EXPECT_TRUE(p.isOk3());
    action->removeReference();
    Vision::DeInitWorld();
  }
}

// One target action per body, shared by name; the kit takes it away with
// its body.
TEST_F(TargetMoversTest, OneSharedActionPerBody) {
  VantelHavokRigidBody* rb = nullptr;
  floater(hkvVec3(0, 0, 5), &rb);
  hkpRigidBody* body = rb->GetHkRigidBody();
  EXPECT_EQ(VantelHavokTargetAction::find(body), nullptr);
  VantelHavokTargetAction* first = VantelHavokTargetAction::findOrCreate(body, world());
  VantelHavokTargetAction* second = VantelHavokTargetAction::findOrCreate(body, world());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first->getName(), "vantelTarget");
  EXPECT_EQ(first->mMode, VantelHavokTargetAction::Inactive);
  EXPECT_EQ(first->clone({body}), nullptr);
  world()->removeEntity(body);
  EXPECT_EQ(first->getWorld(), nullptr);
  first->removeReference();
  second->removeReference();
}

// The keyframed child follows its parent body, by action (the child becomes
// keyframed) or by a fixed constraint; without a parent body it warns and
// stays free.
TEST_F(TargetMoversTest, KeyframedChildFollowsItsParent) {
  for (BOOL constraintBased : {FALSE, TRUE}) {
    VantelHavokRigidBody* parentBody = nullptr;
    VantelBaseEntity* parent = floater(hkvVec3(0, 0, 5), &parentBody);
    VantelHavokRigidBody* childBody = nullptr;
    VantelBaseEntity* child = floater(hkvVec3(2, 0, 5), &childBody);
    child->AttachToParent(parent);
    auto* bind = new VantelHavokKeyframedChild();
    bind->mConstraintBased = constraintBased;
    ASSERT_EQ(child->AddComponent(bind), 1);
    EXPECT_EQ(bind->getAction() != nullptr, !constraintBased);
    EXPECT_EQ(bind->getConstraint() != nullptr, constraintBased != FALSE);
    EXPECT_EQ(childBody->GetHkRigidBody()->isKeyframed(), !constraintBased);
    parentBody->GetHkRigidBody()->setLinearVelocity(hkVector4(0, 3, 0));
    frame(60);
    // The child keeps its place in the parent's frame while the parent moves
    // (and, bound by a constraint, turns the pair about their middle).
    hkpRigidBody* p = parentBody->GetHkRigidBody();
    const hkVector4 c =
        p->getTransform().getInverse().transformPosition(childBody->GetHkRigidBody()->getPosition());
    EXPECT_GT(p->getPosition().y, 1.0f) << constraintBased;
    EXPECT_NEAR(c.x, 2.0f, 0.05f) << constraintBased;
    EXPECT_NEAR(c.y, 0.0f, 0.05f) << constraintBased;
    EXPECT_NEAR(c.z, 0.0f, 0.05f) << constraintBased;
    // Stopping unbinds; the child keeps its motion type.
    child->RemoveComponent(bind);
    EXPECT_EQ(childBody->GetHkRigidBody()->getNumActions(), 0) << constraintBased;
    Vision::DeInitWorld();
  }

  VantelBaseEntity* lonely = floater(hkvVec3(0, 0, 5));
  auto* bind = new VantelHavokKeyframedChild();
  ASSERT_EQ(lonely->AddComponent(bind), 1);
  EXPECT_TRUE(capture.saw("VantelHavokKeyframedChild konnte nicht initialisiert werden"));
  EXPECT_EQ(bind->getAction(), nullptr);

  VantelBaseEntity* bare = entity(hkvVec3());
  VSmartPtr<VantelHavokKeyframedChild> refused = new VantelHavokKeyframedChild();
  EXPECT_EQ(bare->AddComponent(refused), 0);
}

// The movement's targets on a straight road along +y (editor defaults: 30
// m/s along, 20 m/s across, 5 degrees of yaw, 50 per metre of height).
TEST_F(TargetMoversTest, SectorMovementTargetsFollowTheTrack) {
  straightTrack();
  struct Case {
    const char* name;
    hkvVec3 at;
    float throttle, steering;
    hkvVec3 velocity; // the target velocity
    float yawDegrees; // of the target rotation against the track's direction
  };
  const Case cases[] = {
      {"full throttle", {0, 100, 2}, 1.0f, 0.0f, {0, 30, 0}, 0.0f},
      {"reverse and right", {0, 100, 2}, -0.5f, 1.0f, {20, -15, 0}, -5.0f},
      {"left", {0, 100, 2}, 0.0f, -1.0f, {-20, 0, 0}, 5.0f},
      {"10 m too high", {0, 100, 12}, 0.0f, 0.0f, {0, 0, -500}, 0.0f},
      {"far too low", {0, 100, -40}, 0.0f, 0.0f, {0, 0, 50}, 0.0f},
      // Off the road there is no direction: it holds its place and height.
      {"off the track", {0, -50, 2.5f}, 1.0f, 1.0f, {0, 0, -25}, 0.0f},
  };
  for (const Case& c : cases) {
    VantelBaseEntity* e = floater(c.at);
    auto* movement = new VantelSimpleSectorMovement();
    ASSERT_EQ(e->AddComponent(movement), 1);
    VantelHavokTargetAction* action = actionOf(e);
    ASSERT_EQ(action, movement->getTargetAction());
    EXPECT_EQ(action->mMode, VantelHavokTargetAction::VelocityControl);
    VantelInputProperty* input =
        VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(e->getCompoundInterface());
    input->throttle = c.throttle;
    input->steering = c.steering;
    movement->update();
    EXPECT_NEAR(action->mTargetVelocity.x, c.velocity.x, 1e-3f) << c.name;
    EXPECT_NEAR(action->mTargetVelocity.y, c.velocity.y, 1e-3f) << c.name;
    EXPECT_NEAR(action->mTargetVelocity.z, c.velocity.z, 1e-3f) << c.name;
    EXPECT_EQ(action->mVelocityTargetSet, 1) << c.name;
    // The body's forward (local +y) under the target rotation.
    const hkVector4 forward = action->mTargetRotation.rotate(hkVector4(0, 1, 0));
    const float yaw = std::atan2(-forward.x, forward.y) / kDegrees;
    EXPECT_NEAR(yaw, c.yawDegrees, 0.01f) << c.name;
    Vision::DeInitWorld();
  }
}

// Driven by the physics steps: full throttle carries the body along the
// road at the movement's speed while it holds its height.
TEST_F(TargetMoversTest, SectorMovementDrivesAlongTheTrack) {
  straightTrack();
  VantelHavokRigidBody* rb = nullptr;
  VantelBaseEntity* e = floater(hkvVec3(0, 20, 2), &rb);
  auto* movement = new VantelSimpleSectorMovement();
  movement->mMaxFrontbackVelocity = 10.0f;
  ASSERT_EQ(e->AddComponent(movement), 1);
  VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(e->getCompoundInterface())->throttle =
      1.0f;
  frame(180);
  const hkVector4 v = rb->GetHkRigidBody()->getLinearVelocity();
  EXPECT_NEAR(v.y, 10.0f, 0.5f);
  EXPECT_NEAR(v.x, 0.0f, 0.1f);
  EXPECT_NEAR(rb->GetHkRigidBody()->getPosition().z, 2.0f, 0.1f);
}

// A second mover on the same body warns and takes the shared action over.
TEST_F(TargetMoversTest, SecondMoverWarnsAndTakesTheActionOver) {
  straightTrack();
  VantelHavokRigidBody* rb = nullptr;
  VantelBaseEntity* e = floater(hkvVec3(0, 20, 2), &rb);
  VantelHavokTargetAction* other = VantelHavokTargetAction::findOrCreate(rb->GetHkRigidBody(), world());
  other->mMode = VantelHavokTargetAction::Keyframe;
  auto* movement = new VantelSimpleSectorMovement();
  ASSERT_EQ(e->AddComponent(movement), 1);
  EXPECT_TRUE(capture.saw("Es kann auf einer Entity nur EIN VantelEasyTransform"));
  EXPECT_EQ(movement->getTargetAction(), other);
  EXPECT_EQ(other->mMode, VantelHavokTargetAction::VelocityControl);
  other->removeReference();

  VantelBaseEntity* bare = entity(hkvVec3());
  VSmartPtr<VantelSimpleSectorMovement> refused = new VantelSimpleSectorMovement();
  EXPECT_EQ(bare->AddComponent(refused), 0);
  EXPECT_TRUE(
      capture.saw("VantelSimpleSectorMovement needs a VantelHavokRigidBody on the same VantelBaseEntity"));
}
