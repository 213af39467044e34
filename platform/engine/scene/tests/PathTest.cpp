/*
 * Checks how VisPath_cl places points along a path. Smooth evaluation follows the distance
 * travelled, and closed paths wrap around. Evaluation follows the node positions and the path
 * object's own position and orientation. Paths with no nodes or one node fall back to a fixed
 * point. TestPath builds a path on the stack from a list of nodes, with an optional closed flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/VisPath_cl.h"

namespace {
void expectNear(const hkvVec3& a, const hkvVec3& b, float eps) {
  EXPECT_TRUE(a.isEqual(b, eps)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                 << ", " << b.z << ")";
}

// Paths live on the stack here (never referenced, so never released).
struct TestPath : VisPath_cl {
  TestPath(std::initializer_list<hkvVec3> nodes, bool closed = false) {
    for (const hkvVec3& n : nodes)
      AddPathNode(n);
    SetClosed(closed);
  }
  // Returns the path itself, so the tests can write path->Method() in the same way as with a smart
  // pointer.
  TestPath* operator->() { return this; }
};
} // namespace

TEST(Paths, SmoothEvaluationGoesByDistance) {
  // A 300 m straight road: equal steps of u are equal distances.
  TestPath path({{0, 0, 0}, {100, 0, 0}, {300, 0, 0}});
  EXPECT_NEAR(path->GetLength(), 300.0f, 0.05f);
  // The value 1/3 lands on the middle node (300 * 1/3 = 100 m), which checks that distance stays
  // even across the joint between the 100 m segment and the 200 m segment.
  const float us[] = {0.0f, 0.1f, 1.0f / 3.0f, 0.5f, 0.9f, 1.0f};
  for (float u : us) {
    hkvVec3 pos, dir;
    path->EvalPointSmooth(u, pos, &dir);
    expectNear(pos, hkvVec3(300.0f * u, 0, 0), 0.2f);
    expectNear(dir, hkvVec3(1, 0, 0), 1e-3f);
  }
  hkvVec3 pos;
  // A u beyond either end of an open path clamps to that end, and NaN yields the start point.
  path->EvalPointSmooth(2.0f, pos);
  expectNear(pos, hkvVec3(300, 0, 0), 1e-3f);
  path->EvalPointSmooth(-1.0f, pos);
  expectNear(pos, hkvVec3(0, 0, 0), 1e-3f);
  path->EvalPointSmooth(NAN, pos);
  expectNear(pos, hkvVec3(0, 0, 0), 1e-3f);
}

TEST(Paths, CurvesPassThroughTheirNodesAndFollowThePathObject) {
  // Closed square: by symmetry each quarter of the length ends on a node.
  TestPath square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  float length = square->GetLength();
  EXPECT_GT(length, 40.0f * 0.95f);
  // The upper bound is the circumference of a circle of radius 7.08, just over the 7.07 from the
  // square's centre (5,5) to each corner.
  EXPECT_LT(length, 2.0f * 3.1416f * 7.08f);
  hkvVec3 pos, dir;
  square->EvalPointSmooth(0.25f, pos, &dir);
  expectNear(pos, hkvVec3(10, 0, 0), 1e-2f);
  // At node (10,0,0) the direction points both along +x and already toward +y, so the curve rounds
  // the corner instead of stopping at it.
  EXPECT_GT(dir.x, 0.0f);
  EXPECT_GT(dir.y, 0.0f);
  square->EvalPointSmooth(1.5f, pos);
  expectNear(pos, hkvVec3(10, 10, 0), 1e-2f); // a closed path wraps

  square->SetPosition(0, 0, 5);
  // A 90 degree yaw maps (x,y) to (-y,x): node 1 (10,0) becomes (0,10) and node 2 (10,10) becomes
  // (-10,10), each lifted to z 5 by the position.
  square->SetOrientation(90, 0, 0);
  // Moving and turning the object is rigid, so the measured length must not change.
  EXPECT_NEAR(square->GetLength(), length, 1e-3f);
  square->EvalPointSmooth(0.25f, pos);
  expectNear(pos, hkvVec3(0, 10, 5), 1e-2f);
  expectNear(square->GetPathNodeWorldPosition(2), hkvVec3(-10, 10, 5), 1e-4f);

  square->SetPathNodePosition(1, hkvVec3(20, 0, 0));
  EXPECT_GT(square->GetLength(), length + 5.0f) << "the length is measured again after a change";
}

TEST(Paths, TooFewNodes) {
  TestPath empty({});
  empty->SetPosition(1, 2, 3);
  hkvVec3 pos, dir;
  empty->EvalPointSmooth(0.5f, pos, &dir);
  expectNear(pos, hkvVec3(1, 2, 3), 0);
  EXPECT_EQ(empty->GetLength(), 0.0f);
  TestPath single({{4, 5, 6}});
  single->EvalPointSmooth(0.5f, pos, &dir);
  expectNear(pos, hkvVec3(4, 5, 6), 0);
  // With one node, index 1 is past the end and gives nullptr.
  EXPECT_EQ(single->GetPathNode(1), nullptr);
}
