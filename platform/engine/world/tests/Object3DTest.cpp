/*
 * Exercises the 3D object hierarchy: world and local poses as parents move and turn, attach and
 * disconnect notifications, child slot reuse, refusal of loops, clean-up when an object is
 * destroyed, direction and yaw/pitch/roll conversion, transform messages to components and
 * bounding box transforms. O3Node appends its hierarchy callbacks to a log vector that the nodes
 * of one test share, and O3Watcher keeps the change flags of each transform message its owner
 * sends. Each test compares those records with the sequence it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisObject3D_cl.h"

namespace {
// Module that the VTYPE_IMPLEMENT lines below place the two test types in.
VModule gObject3DTestModule(0x10100, "Object3DTestModule", "tests", "", nullptr);

// Logs its hierarchy notifications.
class O3Node : public VisObject3D_cl {
  VTYPE_DECLARE(O3Node)
public:
  // Shared by the nodes of a test so that their entries interleave in call order; null turns
  // logging off.
  std::vector<std::string>* log = nullptr;
  void OnAttachedToParent(VisObject3D_cl* parent) override {
    if (log)
      log->push_back(std::string(GetObjectKey()) + " attached to " + parent->GetObjectKey());
  }
  void ModSysNotifyFunctionOnDisconnect() override {
    if (log)
      log->push_back(std::string(GetObjectKey()) + " disconnected");
  }
};

// Counts the transform messages its owner sends.
class O3Watcher : public IVObjectComponent {
  VTYPE_DECLARE(O3Watcher)
public:
  std::vector<int> flags;
  void MessageFunction(int id, intptr_t a, intptr_t) override {
    if (id == VisObject3D_cl::MSG_TRANSFORM_CHANGED)
      flags.push_back(static_cast<int>(a));
  }
};

// Makes a keyed node held by a smart pointer; the key is what the log entries print.
VSmartPtr<O3Node> node(const char* key, std::vector<std::string>* log = nullptr) {
  VSmartPtr<O3Node> n(new O3Node());
  n->SetObjectKey(key);
  n->log = log;
  return n;
}

// Compares within 1e-4 per component and prints both vectors on failure.
void expectNear(const hkvVec3& a, const hkvVec3& b) {
  EXPECT_TRUE(a.isEqual(b, 1e-4f)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                   << b.y << ", " << b.z << ")";
}
} // namespace

VTYPE_IMPLEMENT(O3Node, VisObject3D_cl, &gObject3DTestModule)
VTYPE_IMPLEMENT(O3Watcher, IVObjectComponent, &gObject3DTestModule)

TEST(Object3D, ChildrenFollowTheirParentAndKeepTheirWorldPoseOnAttach) {
  auto parent = node("parent");
  auto child = node("child");
  parent->SetPosition(10, 0, 0);
  child->SetPosition(12, 0, 1);
  ASSERT_TRUE(child->AttachToParent(parent));
  // Attaching keeps the world pose, so the local position is world minus parent: (12,0,1) -
  // (10,0,0) = (2,0,1).
  expectNear(child->GetPosition(), hkvVec3(12, 0, 1));
  expectNear(child->GetLocalPosition(), hkvVec3(2, 0, 1));

  parent->IncPosition(0, 5, 0);
  expectNear(child->GetPosition(), hkvVec3(12, 5, 1));
  parent->SetOrientation(90, 0, 0); // local x now points along world y
  // A yaw of 90 turns the local offset (2,0,1) into (0,2,1); added to the parent at (10,5,0) this
  // gives (10,7,1).
  expectNear(child->GetPosition(), hkvVec3(10, 7, 1));
  expectNear(child->GetOrientation(), hkvVec3(90, 0, 0));
  expectNear(child->GetDirection(), hkvVec3(0, 1, 0));

  child->SetLocalPosition(hkvVec3(0, 1, 0));
  // Local (0,1,0) turned by the parent's yaw of 90 becomes (-1,0,0), so the world position is
  // (10,5,0) + (-1,0,0).
  expectNear(child->GetPosition(), hkvVec3(9, 5, 0));
  child->DetachFromParent();
  parent->SetPosition(0, 0, 0);
  // Detaching keeps the world position, and from then on local equals world.
  expectNear(child->GetPosition(), hkvVec3(9, 5, 0));
  expectNear(child->GetLocalPosition(), hkvVec3(9, 5, 0));
}

TEST(Object3D, HierarchyNotificationsAndChildSlots) {
  std::vector<std::string> log;
  auto a = node("a", &log), b = node("b", &log), c = node("c", &log), d = node("d", &log);
  b->AttachToParent(a);
  c->AttachToParent(a);
  c->AttachToParent(b); // moves: leaves a first
  d->AttachToParent(a); // takes c's old slot
  // The move logs c's disconnect from a before its attach to b.
  EXPECT_EQ(log, (std::vector<std::string>{"b attached to a", "c attached to a", "c disconnected",
                                           "c attached to b", "d attached to a"}));
  // The move freed c's slot 1, so d refills it instead of growing the list to three.
  ASSERT_EQ(a->GetNumChildren(), 2);
  EXPECT_EQ(a->GetChild(0), b.GetPtr());
  EXPECT_EQ(a->GetChild(1), d.GetPtr());
  b->DetachFromParent();
  EXPECT_EQ(a->GetChild(0), nullptr) << "a detached child leaves an empty slot";
  EXPECT_EQ(a->GetNumChildren(), 2);
  EXPECT_EQ(log.back(), "b disconnected");
}

TEST(Object3D, LoopsInTheHierarchyAreRefused) {
  WarningCatcher warnings;
  auto a = node("a"), b = node("b"), c = node("c");
  b->AttachToParent(a);
  c->AttachToParent(b);
  // a is c's grandparent, so this attach would close a loop; attaching to itself is refused too,
  // and each refusal logs one warning.
  EXPECT_FALSE(a->AttachToParent(c));
  EXPECT_FALSE(a->AttachToParent(a));
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(warnings.warnings.size(), 2u);
}

TEST(Object3D, AnObjectThatGoesLeavesParentAndChildren) {
  std::vector<std::string> log;
  auto a = node("a", &log), c = node("c", &log);
  VSmartPtr<O3Node> b = node("b", &log);
  b->AttachToParent(a);
  c->AttachToParent(b);
  log.clear();
  // Releasing b here ends its life: a's slot for it becomes null and c loses its parent, with b's
  // disconnect logged before c's.
  b = nullptr;
  EXPECT_EQ(a->GetChild(0), nullptr);
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b disconnected", "c disconnected"}));
}

TEST(Object3D, DirectionAndOrientation) {
  struct Case {
    hkvVec3 direction;
    hkvVec3 expectedYawPitchRoll;
  };
  // (0,3,0) is not unit length; only its direction counts, and GetDirection gives it back
  // normalized.
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}},   {{0, 3, 0}, {90, 0, 0}}, {{-1, 0, 0}, {180, 0, 0}},
      {{1, 0, -1}, {0, 45, 0}}, // pitch turns +z towards +x: looking down is positive
      {{0, 0, 1}, {0, -90, 0}},
  };
  for (const Case& c : cases) {
    auto n = node("n");
    // A nonzero roll beforehand shows that SetDirection replaces all three angles, roll included.
    n->SetOrientation(10, 20, 30);
    n->SetDirection(c.direction);
    expectNear(n->GetOrientation(), c.expectedYawPitchRoll);
    expectNear(n->GetDirection(), c.direction.getNormalized());
  }
  auto n = node("n");
  n->SetOrientation(10, 0, 0);
  // A zero vector has no direction, so the orientation set before it stays.
  n->SetDirection(hkvVec3(0, 0, 0));
  expectNear(n->GetOrientation(), hkvVec3(10, 0, 0));
  n->IncOrientation(5, 0, 0);
  expectNear(n->GetOrientation(), hkvVec3(15, 0, 0));
}

TEST(Object3D, TransformChangesReachTheComponents) {
  auto parent = node("p"), child = node("c");
  child->AttachToParent(parent);
  auto* watcher = new O3Watcher();
  child->AddComponent(watcher);
  parent->SetPosition(1, 0, 0);
  parent->SetOrientation(45, 0, 0);
  child->SetLocalOrientation(hkvVec3(0, 10, 0));
  // The watcher joins after the attach, so it sees only the three later changes: the parent's move
  // reaches the child as a position change, the parent's turn as position and orientation, and the
  // child's own local turn as orientation alone.
  EXPECT_EQ(watcher->flags,
            (std::vector<int>{VisObject3D_cl::CHANGED_POSITION,
                              VisObject3D_cl::CHANGED_POSITION | VisObject3D_cl::CHANGED_ORIENTATION,
                              VisObject3D_cl::CHANGED_ORIENTATION}));
}

TEST(Object3D, BoundingBoxTransform) {
  VBoundingBox box(hkvVec3(-1, -2, 0), hkvVec3(1, 2, 1));
  hkvMat3 turn;
  turn.setFromEulerAngles(90, 0, 0);
  // Yaw 90 maps (x,y) to (-y,x), so x spans [-2,2] and y spans [-1,1]; the offset then adds 10 to
  // x.
  VBoundingBox moved = box.getTransformed(turn, hkvVec3(10, 0, 0));
  expectNear(moved.m_vMin, hkvVec3(8, -1, 0));
  expectNear(moved.m_vMax, hkvVec3(12, 1, 1));
  // The default box is empty and stays empty when transformed.
  EXPECT_TRUE(VBoundingBox().getTransformed(turn, hkvVec3()).isEmpty());
  EXPECT_FALSE(node("n")->GetWorldBoundingBox(box)) << "a plain 3D object has no extent";
}
