/*
 * Tests how actions and constraints join and leave a physics world in the kit fixture. A unary
 * action is stepped with each step's length, is found by name on its body, and detaches when its
 * body is removed. A binary action leaves when either body goes and refuses to clone. A custom
 * action changes its body set while live. A fixed constraint keeps a child's pose relative to its
 * parent and leaves with a body. Misused calls give warnings and null or false results and do not
 * abort. Every test drives the shared world through `step` and releases its own creation
 * references at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KitFixture.h"
#include "physics/kit/hkpBinaryAction.h"
#include "physics/kit/hkpConstraintInstance.h"
#include "physics/kit/hkpFixedConstraintData.h"
#include "physics/kit/hkpUnaryAction.h"

namespace {

// Pushes its body up with a force that cancels gravity and counts its steps.
class Hover : public hkpUnaryAction {
public:
  // `findAction` looks the action up by this name.
  explicit Hover(hkpEntity* body) : hkpUnaryAction(body) { setName("hover"); }
  void applyAction(const hkStepInfo& info) override {
    ++steps;
    lastDeltaTime = info.m_deltaTime;
    // The force is ten times the mass, which matches the body's weight when gravity is 10 m/s², so
    // a body at z = 5 stays there over 30 steps.
    m_entity->applyForce(info.m_deltaTime, hkVector4(0, 0, 10.0f * m_entity->getMass()));
  }
  void entityRemovedCallback(hkpEntity* entity) override {
    ++removals;
    // The base call detaches the action, and the test then expects no world and no entity.
    hkpUnaryAction::entityRemovedCallback(entity);
  }
  int steps = 0;
  int removals = 0;
  float lastDeltaTime = 0;
};

class Tether : public hkpBinaryAction {
public:
  using hkpBinaryAction::hkpBinaryAction;
  void applyAction(const hkStepInfo&) override { ++steps; }
  int steps = 0;
};

// Searches the body's actions in order and returns the first with a matching name, or null if none
// matches.
hkpAction* findAction(const hkpRigidBody* body, const char* name) {
  for (int i = 0; i < body->getNumActions(); ++i)
    if (std::strcmp(body->getAction(i)->getName(), name) == 0)
      return body->getAction(i);
  return nullptr;
}

} // namespace

using KitAction = KitWorld;

// Applied once per step with the step's length, found by name on its body;
// when the body leaves the world the action is told, leaves too and lets the
// body go.
TEST_F(KitAction, UnaryActionLifecycle) {
  hkpRigidBody* body = addSphere(hkVector4(0, 0, 5), 0.5f);
  auto* hover = new Hover(body);
  m_world->addAction(hover);
  EXPECT_EQ(findAction(body, "hover"), hover);
  EXPECT_EQ(findAction(body, "vantelTarget"), nullptr);
  step(30);
  EXPECT_EQ(hover->steps, 30);
  EXPECT_FLOAT_EQ(hover->lastDeltaTime, Step);
  EXPECT_NEAR(body->getPosition().z, 5.0f, 1e-3f); // hovering
  // The count is taken before removal so that the two references released by removal can be
  // checked.
  const int bodyRefs = body->getReferenceCount();

  m_world->removeEntity(body);
  EXPECT_EQ(hover->removals, 1);
  EXPECT_EQ(hover->getWorld(), nullptr);
  EXPECT_EQ(hover->getEntity(), nullptr);
  EXPECT_EQ(body->getNumActions(), 0);
  EXPECT_EQ(body->getReferenceCount(), bodyRefs - 2); // the world's and the action's
  step(5);
  // The count stays at 30 after five more steps because the action left the world with its body.
  EXPECT_EQ(hover->steps, 30);
  hover->removeReference();
}

TEST_F(KitAction, BinaryActionLeavesWithEitherBody) {
  hkpRigidBody* a = addSphere(hkVector4(0, 0, 0), 0.5f);
  hkpRigidBody* b = addSphere(hkVector4(5, 0, 0), 0.5f);
  // Takes the two bodies it links, and each body then lists it as an action.
  auto* tether = new Tether(a, b);
  m_world->addAction(tether);
  step(2);
  EXPECT_EQ(a->getNumActions(), 1);
  EXPECT_EQ(b->getNumActions(), 1);
  // Removing one body also takes the action off the other body and out of the world.
  m_world->removeEntity(b);
  EXPECT_EQ(tether->getWorld(), nullptr);
  EXPECT_EQ(a->getNumActions(), 0);
  EXPECT_EQ(tether->getEntityA(), nullptr);
  step(2);
  // The count stays at 2 because the steps after removal no longer apply it.
  EXPECT_EQ(tether->steps, 2);
  WarningCounter warnings;
  // The counter is created just before this call, so the one warning it sees comes from the
  // refused clone.
  EXPECT_EQ(tether->clone({a, b}), nullptr); // cloning is refused
  EXPECT_EQ(warnings.count(), 1);
  tether->removeReference();
}

// An action whose set of bodies changes while it is in the world.
TEST_F(KitAction, AttachAndDetachBodies) {
  // `getEntities` reports the current body list, and the removal callback drops only the removed
  // body and detaches the action from it alone, so the action stays in the world while other
  // bodies remain.
  struct Group : hkpAction {
    std::vector<hkpEntity*> bodies;
    void applyAction(const hkStepInfo&) override {}
    void getEntities(std::vector<hkpEntity*>& out) override {
      out.insert(out.end(), bodies.begin(), bodies.end());
    }
    void entityRemovedCallback(hkpEntity* e) override {
      std::erase(bodies, e);
      getWorld()->detachActionFromEntity(this, e);
    }
  };
  hkpRigidBody* a = addSphere(hkVector4(0, 0, 0), 0.5f);
  hkpRigidBody* b = addSphere(hkVector4(5, 0, 0), 0.5f);
  auto* group = new Group;
  group->bodies = {a};
  m_world->addAction(group);
  // The list and the world's attachment are updated together so that `getEntities` stays in step
  // with the bodies the action is attached to.
  group->bodies.push_back(b);
  m_world->attachActionToEntity(group, b);
  EXPECT_EQ(b->getNumActions(), 1);
  m_world->removeEntity(b);
  EXPECT_EQ(group->getWorld(), m_world); // it stays for the other body
  EXPECT_EQ(group->bodies, std::vector<hkpEntity*>{a});
  EXPECT_EQ(a->getNumActions(), 1);
  // Removing the action from the world detaches it from its last body, `a`.
  m_world->removeAction(group);
  EXPECT_EQ(a->getNumActions(), 0);
  group->removeReference();
}

// A fixed constraint keeps the pose of B relative to A, also when A is
// pushed; removing a body removes the constraint.
TEST_F(KitAction, FixedConstraintKeepsRelativePose) {
  hkpRigidBody* parent =
      addBox(hkVector4(0, 0, 0), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, 0, 10);
  hkpRigidBody* child =
      addBox(hkVector4(2, 0, 1), hkVector4(0.3f, 0.3f, 0.3f), hkpMotion::MOTION_DYNAMIC, 0, 1);
  parent->setGravityFactor(0);
  child->setGravityFactor(0);
  auto* data = new hkpFixedConstraintData;
  // Frames: the parent's origin, seen from each body (child^-1 * parent).
  data->setInBodySpace(hkTransform(), child->getTransform().getInverse() * parent->getTransform());
  auto* constraint = new hkpConstraintInstance(parent, child, data);
  // The constraint instance keeps the data alive, so the creation reference is released here.
  data->removeReference();
  m_world->addConstraint(constraint);
  // The impulses move and spin the parent, so the check below is not met merely because nothing
  // moved.
  parent->applyLinearImpulse(hkVector4(0, 20, 0));
  parent->applyAngularImpulse(hkVector4(0, 0, 2));
  step(60);
  const hkVector4 relative = parent->getTransform().getInverse().transformPosition(child->getPosition());
  EXPECT_NEAR(relative.x, 2.0f, 0.05f);
  EXPECT_NEAR(relative.y, 0.0f, 0.05f);
  EXPECT_NEAR(relative.z, 1.0f, 0.05f);
  EXPECT_GT(parent->getPosition().y, 0.5f);

  m_world->removeEntity(child);
  // Removing either linked body takes the constraint out of the world.
  EXPECT_EQ(constraint->getWorld(), nullptr);
  constraint->removeReference();
}

TEST_F(KitAction, MisuseIsReportedNotFatal) {
  // The counter counts every warning raised while it exists, and the misused calls below are
  // expected to raise four in all.
  WarningCounter warnings;
  hkpRigidBody* body = addSphere(hkVector4(), 0.5f);
  hkpWorldCinfo info;
  auto* other = new hkpWorld(info);
  // The body is already in the fixture's world, so adding it to a second world is refused.
  EXPECT_EQ(other->addEntity(body), nullptr);
  auto* hover = new Hover(body);
  m_world->addAction(hover);
  EXPECT_EQ(other->addAction(hover), nullptr);
  auto* data = new hkpFixedConstraintData;
  // A constraint that links a body to itself is refused by the world.
  auto* constraint = new hkpConstraintInstance(body, body, data);
  EXPECT_EQ(m_world->addConstraint(constraint), nullptr);
  EXPECT_FALSE(other->removeEntity(body));
  m_world->stepDeltaTime(-1.0f);
  EXPECT_EQ(warnings.count(), 4);
  constraint->removeReference();
  data->removeReference();
  // The references are released after the world has kept its own.
  hover->removeReference();
  other->removeReference();
}
