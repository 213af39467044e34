// Quaternions.
#include "MathTestSupport.h"

#include "engine/math/hkvEulerUtil.h"
#include "engine/math/hkvQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using mathtest::isRotation;
using mathtest::near;
using mathtest::sameRotation;

namespace {

// Converts degrees to radians; the EXPECT records a failure if the axis is rejected.
hkvQuat axisAngle(const hkvVec3& axis, float degrees) {
  hkvQuat q;
  EXPECT_TRUE(q.setFromAxisAngle(axis, hkvMath::degToRad(degrees)));
  return q;
}

// Rotations that exercise every branch of the matrix conversion: small turns
// (positive trace) and half turns about each axis (trace -1).
const hkvQuat kRotations[] = {
    hkvQuat(),
    axisAngle({0, 0, 1}, 90),
    axisAngle({1, 0, 0}, -45),
    axisAngle({0, 1, 0}, 30),
    axisAngle({1, 2, 3}, 77),
    axisAngle({1, 0, 0}, 180),
    axisAngle({0, 1, 0}, 180),
    axisAngle({0, 0, 1}, 180),
    axisAngle({1, 1, 0}, 180),
    axisAngle({-3, 1, 2}, 179),
    axisAngle({0.2f, -1, 0.5f}, 270),
};

// Every ordered pair of the 11 rotations is checked: the product stays unit length and matches the
// matrix product in the same order.
TEST(MathQuatTest, ProductMatchesMatrixProduct) {
  for (const hkvQuat& a : kRotations)
    for (const hkvQuat& b : kRotations) {
      SCOPED_TRACE(mathtest::str(a) + " * " + mathtest::str(b));
      const hkvQuat ab = a * b;
      EXPECT_TRUE(ab.isNormalized(1e-5f));
      EXPECT_TRUE(near(ab.getAsMat3(), a.getAsMat3() * b.getAsMat3(), 1e-5f));
    }
  hkvQuat c = kRotations[1];
  c *= kRotations[2];
  // *= multiplies with the given quaternion on the right.
  EXPECT_TRUE(near(c, kRotations[1] * kRotations[2], 0.0f));
}

TEST(MathQuatTest, ProductComponents) {
  // Vector part a.w b.v + b.w a.v + a.v x b.v, scalar part a.w b.w - a.v . b.v.
  const hkvQuat a(1, 2, 3, 4), b(-5, 6, 0.5f, 2);
  const hkvVec3 av = a.getVectorPart(), bv = b.getVectorPart();
  const hkvVec3 v = bv * a.w + av * b.w + av.cross(bv);
  // Worked out: the vector part is (-20,24,2) + (2,4,6) + (-17,-15.5,16) = (-35,12.5,24), and the
  // scalar part is 8 - 8.5 = -0.5.
  EXPECT_TRUE(near(a * b, hkvQuat(v.x, v.y, v.z, a.w * b.w - av.dot(bv)), 1e-5f));
  // Two quarter turns about z make a half turn.
  EXPECT_TRUE(sameRotation(axisAngle({0, 0, 1}, 90) * axisAngle({0, 0, 1}, 90), axisAngle({0, 0, 1}, 180)));
}

TEST(MathQuatTest, ConjugateIsInverseRotation) {
  const hkvVec3 v(0.3f, -2, 5);
  for (const hkvQuat& q : kRotations) {
    SCOPED_TRACE(mathtest::str(q));
    const hkvQuat c = q.getConjugated();
    // Conjugating negates x, y and z and keeps w.
    EXPECT_TRUE(near(c, hkvQuat(-q.x, -q.y, -q.z, q.w), 0.0f));
    EXPECT_TRUE(sameRotation(q * c, hkvQuat()));
    EXPECT_TRUE(sameRotation(c * q, hkvQuat()));
    EXPECT_TRUE(near(c.transform(q.transform(v)), v, 1e-5f));
    // The conjugate's matrix is the transpose of the original's, the inverse rotation.
    EXPECT_TRUE(near(c.getAsMat3(), q.getAsMat3().getTransposed(), 1e-6f));
    hkvQuat d = q;
    d.conjugate();
    EXPECT_TRUE(near(d, c, 0.0f));
  }
}

TEST(MathQuatTest, MatrixRoundTrips) {
  const hkvVec3 vs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 5}};
  for (const hkvQuat& q : kRotations) {
    SCOPED_TRACE(mathtest::str(q));
    const hkvMat3 m = q.getAsMat3();
    EXPECT_TRUE(isRotation(m));
    for (const hkvVec3& v : vs)
      EXPECT_TRUE(near(q.transform(v), m * v, 1e-5f));
    hkvQuat back;
    // Converting back from the matrix must give a unit quaternion for the same rotation.
    back.setFromMat3(m);
    EXPECT_TRUE(back.isNormalized());
    EXPECT_TRUE(sameRotation(back, q, 1e-5f));
    EXPECT_TRUE(near(back.getAsMat3(), m, 1e-5f));
  }
}

TEST(MathQuatTest, AxisAngle) {
  EXPECT_TRUE(near(axisAngle({0, 0, 1}, 90).transform(hkvVec3(1, 0, 0)), hkvVec3(0, 1, 0)));
  // The axis of length 5 is normalized, and a 90 degree turn puts sin 45 in z and cos 45 in w,
  // both sqrt(0.5).
  EXPECT_TRUE(near(axisAngle({0, 0, 5}, 90), hkvQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));
  EXPECT_TRUE(axisAngle({1, 2, 3}, 0).isIdentity());
  for (const hkvVec3& axis : {hkvVec3(1, 0, 0), hkvVec3(1, -2, 0.5f)}) {
    hkvQuat q;
    hkvMat3 m;
    ASSERT_TRUE(q.setFromAxisAngle(axis, 1.1f));
    ASSERT_TRUE(m.setFromAxisAngle(axis, 1.1f));
    EXPECT_TRUE(near(q.getAsMat3(), m));
  }
  hkvQuat q = kRotations[4];
  EXPECT_FALSE(q.setFromAxisAngle(hkvVec3(0, 0, 0), 1.0f));
  EXPECT_FALSE(q.setFromAxisAngle(hkvVec3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 1.0f));
  // Both failed calls leave q exactly as it was.
  EXPECT_TRUE(near(q, kRotations[4], 0.0f));
}

TEST(MathQuatTest, NormalizeTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    hkvQuat q;
    bool succeeds;
    hkvQuat expected;
  } cases[] = {
      {"zero", {0, 0, 0, 0}, false, {}},
      {"tiny", {1e-6f, 0, -1e-6f, 1e-7f}, false, {}},
      {"NaN", {0, 0, 0, nan}, false, {}},
      {"infinite", {inf, 0, 0, 1}, false, {}},
      {"scaled identity", {0, 0, 0, 3}, true, {0, 0, 0, 1}},
      {"scaled", {1, 1, 1, 1}, true, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"one component above 1e-6", {0, 2e-6f, 0, 0}, true, {0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hkvQuat q = c.q;
    EXPECT_EQ(q.normalize(), c.succeeds);
    if (c.succeeds) {
      EXPECT_TRUE(near(q, c.expected));
      EXPECT_TRUE(near(c.q.getNormalized(), c.expected));
      // A successful normalize leaves the length at 1.
      EXPECT_FLOAT_EQ(q.getLength(), 1.0f);
    } else {
      EXPECT_EQ(std::memcmp(&q, &c.q, sizeof q), 0);
    }
  }
}

TEST(MathQuatTest, SlerpEndPointsAndMiddle) {
  const hkvVec3 axes[] = {{0, 0, 1}, {1, -2, 0.5f}};
  for (const hkvVec3& axis : axes) {
    for (float degrees : {10.0f, 90.0f, 170.0f}) {
      SCOPED_TRACE(mathtest::str(axis) + " " + std::to_string(degrees));
      const hkvQuat from = axisAngle(axis, 20), to = axisAngle(axis, 20 + degrees);
      hkvQuat q;
      q.setSlerp(from, to, 0.0f);
      EXPECT_TRUE(near(q, from));
      q.setSlerp(from, to, 1.0f);
      EXPECT_TRUE(near(q, to));
      // Constant angular speed: a quarter of the way is a quarter of the angle.
      q.setSlerp(from, to, 0.5f);
      // From 20 degrees to 20 + degrees, the middle is 20 + degrees / 2; for 90 that is 65.
      EXPECT_TRUE(sameRotation(q, axisAngle(axis, 20 + degrees / 2)));
      q.setSlerp(from, to, 0.25f);
      EXPECT_TRUE(sameRotation(q, axisAngle(axis, 20 + degrees / 4)));
      EXPECT_TRUE(q.isNormalized());
    }
  }
  // Nearly equal rotations still blend and stay unit length.
  const hkvQuat a = axisAngle({0, 0, 1}, 10), b = axisAngle({0, 0, 1}, 10.01f);
  hkvQuat q;
  q.setSlerp(a, b, 0.5f);
  // Rotations only 0.01 degrees apart must still give 10.005 within 1e-6.
  EXPECT_TRUE(sameRotation(q, axisAngle({0, 0, 1}, 10.005f), 1e-6f));
  // Equal inputs give that rotation back for any t.
  q.setSlerp(a, a, 0.3f);
  EXPECT_TRUE(near(q, a));
}

TEST(MathQuatTest, SlerpTakesShortestPath) {
  // 350 degrees about z is -10 degrees: the way from +10 passes 0, not 180.
  const hkvQuat from = axisAngle({0, 0, 1}, 10), to = axisAngle({0, 0, 1}, 350);
  // 10 degrees stores w = cos 5, about 0.996, while 350 stores w = cos 175, about -0.996. The z
  // parts are both about 0.087, so the dot product is below 0.
  ASSERT_LT(from.dot(to), 0.0f); // the stored quaternions lie on opposite hemispheres
  hkvQuat q;
  q.setSlerp(from, to, 0.5f);
  EXPECT_TRUE(sameRotation(q, hkvQuat()));
  q.setSlerp(from, to, 0.25f);
  // A quarter of the 20 degree short way from 10 towards -10 is 5 degrees.
  EXPECT_TRUE(sameRotation(q, axisAngle({0, 0, 1}, 5)));
  q.setSlerp(from, to, 1.0f);
  EXPECT_TRUE(sameRotation(q, to));
  // The same with the sign of the target flipped.
  q.setSlerp(from, -to, 0.5f);
  EXPECT_TRUE(sameRotation(q, hkvQuat()));
  // The result may be one of its own inputs.
  q = from;
  // q is both the output and the first input, and the result must match the one from separate
  // storage.
  q.setSlerp(q, to, 0.5f);
  EXPECT_TRUE(sameRotation(q, hkvQuat()));
}

} // namespace
