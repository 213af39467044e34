// 3x3 and 4x4 matrices.
#include "MathTestSupport.h"

#include "engine/math/hkvEulerUtil.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMat4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using mathtest::isRotation;
using mathtest::near;

namespace {

// Takes degrees in the (yaw, pitch, roll) order that setFromEulerAngles expects.
hkvMat3 rotationDeg(float yaw, float pitch, float roll) {
  hkvMat3 m;
  m.setFromEulerAngles(yaw, pitch, roll);
  return m;
}

TEST(MathMatrixTest, LayoutRowsAndColumns) {
  // The constructor takes values row by row, and m(r, c) reads row r, column c.
  const hkvMat3 m(1, 2, 3, //
                  4, 5, 6, //
                  7, 8, 9);
  EXPECT_EQ(m(0, 1), 2);
  EXPECT_EQ(m(1, 0), 4);
  EXPECT_EQ(m(2, 1), 8);
  EXPECT_EQ(m.getRow(1), hkvVec3(4, 5, 6));
  EXPECT_EQ(m.getColumn(1), hkvVec3(2, 5, 8));
  // data() stores the columns one after another, so memory begins with the first column 1, 4, 7.
  const float columnMajor[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  EXPECT_EQ(std::memcmp(m.data(), columnMajor, sizeof columnMajor), 0);

  hkvMat3 n;
  // Default construction is the identity exactly, with tolerance 0.
  EXPECT_TRUE(n.isIdentity(0.0f));
  n.setColumn(2, hkvVec3(7, 8, 9));
  // setRow after setColumn overwrites the first entry of column 2 as well, so column 2 becomes
  // (-3, 8, 9).
  n.setRow(0, hkvVec3(-1, -2, -3));
  EXPECT_EQ(n.getColumn(2), hkvVec3(-3, 8, 9));
  EXPECT_EQ(n.getRow(0), hkvVec3(-1, -2, -3));
  n(1, 1) = 42;
  // Column 1 now holds -2 from setRow, the 42 just written, and the identity's 0.
  EXPECT_EQ(n.getColumn(1), hkvVec3(-2, 42, 0));
  n.setZero();
  EXPECT_TRUE(n.isEqual(hkvMat3(0, 0, 0, 0, 0, 0, 0, 0, 0), 0.0f));

  // Each row dotted with (1, 0, -1): 1 - 3, 4 - 6 and 7 - 9 all give -2.
  EXPECT_EQ(m * hkvVec3(1, 0, -1), hkvVec3(-2, -2, -2));
  EXPECT_TRUE(near(m.getTransposed(), hkvMat3(1, 4, 7, 2, 5, 8, 3, 6, 9), 0.0f));
  hkvMat3 t = m;
  t.transpose();
  EXPECT_TRUE(near(t, m.getTransposed(), 0.0f));
}

TEST(MathMatrixTest, ProductAppliesRightOperandFirst) {
  const hkvMat3 a = rotationDeg(90, 0, 0);
  const hkvMat3 b = rotationDeg(0, 0, 90);
  const hkvVec3 vs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 3}};
  for (const hkvVec3& v : vs) {
    SCOPED_TRACE(mathtest::str(v));
    // (a * b) * v equals a * (b * v), so b acts first.
    EXPECT_TRUE(near((a * b) * v, a * (b * v)));
  }
  // A yaw and a roll do not commute, so the order of the factors matters.
  EXPECT_FALSE((a * b).isEqual(b * a));
  hkvMat3 c = a;
  c *= b;
  EXPECT_TRUE(near(c, a * b));
  const hkvMat3 m(1, 2, 3, 4, 5, 6, 7, 8, 10);
  // Multiplying by the identity on either side returns m exactly.
  EXPECT_TRUE(near(m * hkvMat3(), m, 0.0f));
  EXPECT_TRUE(near(hkvMat3() * m, m, 0.0f));
}

TEST(MathMatrixTest, InverseRoundTrips) {
  const struct {
    const char* name;
    hkvMat3 m;
  } cases[] = {
      {"identity", hkvMat3()},
      {"yaw", rotationDeg(37, 0, 0)},
      {"mixed rotation", rotationDeg(-120, 45, 170)},
      {"gimbal rotation", rotationDeg(10, 90, 0)},
      {"scaled rotation", rotationDeg(30, -20, 5) * hkvMat3(2, 0, 0, 0, 0.5f, 0, 0, 0, 3)},
      {"general", hkvMat3(2, -1, 0, 1, 3, 2, 0, 1, 4)},
      {"permutation", hkvMat3(0, 1, 0, 0, 0, 1, 1, 0, 0)},
      {"small scale", hkvMat3(1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f)},
  };
  // Each case is checked both ways within 1e-5. Only pure rotations must also have their transpose
  // as inverse; the scaled and general cases skip that check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hkvMat3 inv = c.m;
    ASSERT_TRUE(inv.invert());
    EXPECT_TRUE(near(c.m * inv, hkvMat3(), 1e-5f));
    EXPECT_TRUE(near(inv * c.m, hkvMat3(), 1e-5f));
    if (isRotation(c.m)) {
      EXPECT_TRUE(near(inv, c.m.getTransposed()));
    }
  }
}

TEST(MathMatrixTest, SingularMatrixIsNotInverted) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const hkvMat3 cases[] = {
      hkvMat3(0, 0, 0, 0, 0, 0, 0, 0, 0),
      hkvMat3(1, 2, 3, 2, 4, 6, 0, 0, 1), // two rows parallel
      hkvMat3(1, 0, 0, 0, 1, 0, 0, 0, 0), // flattened
      hkvMat3(1, 0, 0, 0, nan, 0, 0, 0, 1),
      hkvMat3(1e-20f, 0, 0, 0, 1e-20f, 0, 0, 0, 1e-20f), // inverse overflows
  };
  for (const hkvMat3& m : cases) {
    SCOPED_TRACE(mathtest::str(m));
    hkvMat3 copy = m;
    EXPECT_FALSE(copy.invert());
    // A failed invert leaves the matrix bit for bit as it was.
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
  }
  // Expanding along the first row: 2 * (3 * 4 - 2 * 1) - (-1) * (1 * 4 - 2 * 0) = 20 + 4 = 24.
  EXPECT_FLOAT_EQ(hkvMat3(2, -1, 0, 1, 3, 2, 0, 1, 4).getDeterminant(), 2 * 10 + 1 * 4);
}

TEST(MathMatrixTest, AxisAngleTurnsByRightHandRule) {
  const struct {
    hkvVec3 axis;
    float degrees;
    hkvVec3 v, expected;
  } cases[] = {
      {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, -3}, 90, {1, 0, 0}, {0, -1, 0}}, // axis need not be unit length
      {{1, 1, 1}, 120, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 1}, 180, {1, 2, 3}, {-1, -2, 3}},
      {{2, -1, 5}, 0, {1, 2, 3}, {1, 2, 3}},
  };
  // The axis is normalized first, so (0, 0, -3) turns +x to -y. A 120 degree turn about (1, 1, 1)
  // moves each axis to the next, x to y.
  for (const auto& c : cases) {
    SCOPED_TRACE(mathtest::str(c.axis));
    hkvMat3 m;
    ASSERT_TRUE(m.setFromAxisAngle(c.axis, hkvMath::degToRad(c.degrees)));
    EXPECT_TRUE(isRotation(m));
    EXPECT_TRUE(near(m * c.v, c.expected));
  }
  hkvMat3 m = rotationDeg(10, 20, 30);
  const hkvMat3 before = m;
  // A zero or infinite axis fails and leaves m unchanged.
  EXPECT_FALSE(m.setFromAxisAngle(hkvVec3(0, 0, 0), 1.0f));
  EXPECT_FALSE(m.setFromAxisAngle(hkvVec3(0, std::numeric_limits<float>::infinity(), 0), 1.0f));
  EXPECT_TRUE(near(m, before, 0.0f));
}

TEST(MathMatrixTest, LookInDirection) {
  const hkvVec3 up(0, 0, 1);
  const hkvVec3 directions[] = {{0, 1, 0}, {1, 0, 0},   {0, -5, 0},     {-1, 0, 0},
                                {1, 1, 1}, {3, -2, -4}, {0.001f, 0, -1}};
  for (const hkvVec3& d : directions) {
    SCOPED_TRACE(mathtest::str(d));
    hkvMat3 m;
    // Column 0 is the right vector, column 1 the normalized direction and column 2 the up vector.
    ASSERT_TRUE(m.setLookInDirection(d, up));
    EXPECT_TRUE(isRotation(m));
    EXPECT_TRUE(near(m.getColumn(1), d.getNormalized()));
    EXPECT_NEAR(m.getColumn(0).dot(up), 0.0f, 1e-6f); // right stays level
    EXPECT_GE(m.getColumn(2).dot(up), 0.0f);          // up keeps its side
    // Right is d cross up; for d = (0, 1, 0) that is (1, 0, 0).
    EXPECT_TRUE(near(m.getColumn(0), d.cross(up).getNormalized()));
  }
  hkvMat3 m;
  // With the default up, looking along +y needs no turn at all.
  ASSERT_TRUE(m.setLookInDirection(hkvVec3(0, 2, 0)));
  EXPECT_TRUE(m.isIdentity());
  ASSERT_TRUE(m.setLookInDirection(hkvVec3(1, 0, 0)));
  // Looking along +x, right is (1,0,0) cross (0,0,1) = (0,-1,0), forward is (1,0,0) and up stays
  // (0,0,1).
  EXPECT_TRUE(near(m, hkvMat3(0, 1, 0, -1, 0, 0, 0, 0, 1)));

  // A zero direction or one along up has no defined frame.
  const hkvMat3 before = rotationDeg(10, 20, 30);
  // A zero direction, one along up in either sign, or one holding NaN must fail and leave m as it
  // was.
  const hkvVec3 bad[] = {{0, 0, 0}, {0, 0, 2}, {0, 0, -1}, {std::numeric_limits<float>::quiet_NaN(), 1, 0}};
  for (const hkvVec3& d : bad) {
    SCOPED_TRACE(mathtest::str(d));
    m = before;
    EXPECT_FALSE(m.setLookInDirection(d, up));
    EXPECT_TRUE(near(m, before, 0.0f));
  }
}

TEST(MathMatrixTest, Mat4PartsAndLayout) {
  const hkvMat3 r = rotationDeg(30, 10, -5);
  const hkvVec3 t(1, -2, 3);
  hkvMat4 m(r, t);
  EXPECT_TRUE(near(m.getRotationalPart(), r, 0.0f));
  EXPECT_EQ(m.getTranslation(), t);
  // The translation fills data()[12] to [14], because column-major storage puts the fourth column
  // last.
  EXPECT_EQ(m.data()[12], 1);
  EXPECT_EQ(m.data()[13], -2);
  EXPECT_EQ(m.data()[14], 3);
  // data()[1] is row 1, column 0 of the rotation.
  EXPECT_EQ(m.data()[1], r(1, 0));
  for (int col = 0; col < 4; ++col)
    EXPECT_EQ(m(3, col), col == 3 ? 1.0f : 0.0f);
  EXPECT_EQ(m(0, 3), 1);

  EXPECT_TRUE(hkvMat4().isIdentity(0.0f));
  m.setIdentity();
  EXPECT_TRUE(m.isIdentity(0.0f));
  m.setTranslation(t);
  // Positions get the translation added, (1,1,1) + (1,-2,3) = (2,-1,4), while directions ignore
  // it.
  EXPECT_EQ(m.transformPosition(hkvVec3(1, 1, 1)), hkvVec3(2, -1, 4));
  EXPECT_EQ(m.transformDirection(hkvVec3(1, 1, 1)), hkvVec3(1, 1, 1));
  m.setRotationalPart(rotationDeg(90, 0, 0));
  // A yaw of 90 degrees turns (1,0,0) into (0,1,0), and adding t gives (1,-1,3).
  EXPECT_TRUE(near(m.transformPosition(hkvVec3(1, 0, 0)), hkvVec3(1, -1, 3)));
  EXPECT_TRUE(near(m.transformDirection(hkvVec3(1, 0, 0)), hkvVec3(0, 1, 0)));
}

TEST(MathMatrixTest, Mat4ComposeAndInverse) {
  const hkvMat4 cases[] = {
      hkvMat4(),
      hkvMat4(hkvMat3(), hkvVec3(5, -6, 7)),
      hkvMat4(rotationDeg(90, 0, 0), hkvVec3(0, -2, 0)),
      hkvMat4(rotationDeg(-33, 61, 170), hkvVec3(100, 2000, -3)),
      hkvMat4(rotationDeg(10, 90, 0), hkvVec3(1, 1, 1)),
      hkvMat4(rotationDeg(15, 0, 0) * hkvMat3(2, 0, 0, 0, 2, 0, 0, 0, 0.5f), hkvVec3(3, 0, 1)),
  };
  const hkvVec3 p(0.5f, -1.5f, 2.0f);
  // Every case must invert, and for every pair a * b must move points and directions as b followed
  // by a.
  for (const hkvMat4& a : cases) {
    SCOPED_TRACE(mathtest::str(a));
    hkvMat4 inv = a;
    ASSERT_TRUE(inv.invert());
    // Translations of a few kilometres keep about 1e-4 of float precision.
    EXPECT_TRUE(near(a * inv, hkvMat4(), 1e-3f));
    EXPECT_TRUE(near(inv * a, hkvMat4(), 1e-3f));
    EXPECT_TRUE(near(inv.transformPosition(a.transformPosition(p)), p, 1e-3f));
    for (const hkvMat4& b : cases) {
      EXPECT_TRUE(near((a * b).transformPosition(p), a.transformPosition(b.transformPosition(p)), 1e-3f));
      EXPECT_TRUE(near((a * b).transformDirection(p), a.transformDirection(b.transformDirection(p)), 1e-3f));
    }
  }
  hkvMat4 c = cases[2];
  c *= cases[3];
  // *= puts the current matrix on the left, like cases[2] * cases[3].
  EXPECT_TRUE(near(c, cases[2] * cases[3]));

  // The relative transform of a child to its parent: parent^-1 * child.
  const hkvMat4 parent = cases[3], child = cases[4];
  hkvMat4 relative = parent;
  ASSERT_TRUE(relative.invert());
  relative *= child;
  // parent * (parent^-1 * child) gives the child back.
  EXPECT_TRUE(near(parent * relative, child, 1e-4f));

  hkvMat4 flat(hkvMat3(1, 0, 0, 0, 1, 0, 0, 0, 0), hkvVec3(1, 2, 3));
  const hkvMat4 before = flat;
  // A rotational part with a zero row cannot be inverted, and the failed call leaves the matrix
  // unchanged.
  EXPECT_FALSE(flat.invert());
  EXPECT_TRUE(near(flat, before, 0.0f));
}

} // namespace
