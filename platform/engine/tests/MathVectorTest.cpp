// Vectors and scalar helpers.
#include "MathTestSupport.h"

#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/math/hkvVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using mathtest::near;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One normalisation case shared by the 3D and 2D tests; expected is left default when succeeds is
// false.
struct NormalizeCase {
  const char* name;
  hkvVec3 input;
  bool succeeds;
  hkvVec3 expected; // when it succeeds
};

// The table expects a vector to be refused when all its components lie within 1e-6 of zero, or
// when any component is NaN or infinite, while a single 2e-6 component is enough to succeed. In
// the last two rows the squares overflow float, and in the very last even the length, about
// 4.24e38, is above float max, yet both expect a unit result.
const NormalizeCase kNormalizeCases[] = {
    {"zero", {0, 0, 0}, false, {}},
    {"tiny, all within 1e-6", {1e-6f, -1e-6f, 5e-7f}, false, {}},
    {"one component just above 1e-6", {2e-6f, 0, 0}, true, {1, 0, 0}},
    {"small but valid", {0, 3e-6f, -4e-6f}, true, {0, 0.6f, -0.8f}},
    {"NaN", {1, kNaN, 0}, false, {}},
    {"plus infinity", {kInf, 0, 0}, false, {}},
    {"minus infinity", {0, 0, -kInf}, false, {}},
    {"axis", {0, 0, -7}, true, {0, 0, -1}},
    {"3-4-0", {3, 4, 0}, true, {0.6f, 0.8f, 0}},
    {"already unit", {0, 1, 0}, true, {0, 1, 0}},
    {"huge components do not overflow", {3e30f, -4e30f, 0}, true, {0.6f, -0.8f, 0}},
    {"near float max", {3e38f, 3e38f, 0}, true, {0.70710678f, 0.70710678f, 0}},
};

TEST(MathVectorTest, Vec3NormalizeTable) {
  for (const NormalizeCase& c : kNormalizeCases) {
    SCOPED_TRACE(c.name);
    hkvVec3 v = c.input;
    // normalize works in place and reports success; getNormalized on the untouched input must
    // agree with it.
    EXPECT_EQ(v.normalize(), c.succeeds);
    const hkvVec3 copy = c.input.getNormalized();
    if (c.succeeds) {
      EXPECT_TRUE(near(v, c.expected));
      EXPECT_TRUE(near(copy, c.expected));
      EXPECT_TRUE(v.isNormalized());
    } else {
      // Untouched, bit for bit (NaN compares unequal, so compare the bytes).
      EXPECT_EQ(std::memcmp(&v, &c.input, sizeof v), 0);
      EXPECT_EQ(std::memcmp(&copy, &c.input, sizeof copy), 0);
    }
  }
}

TEST(MathVectorTest, Vec2NormalizeTable) {
  for (const NormalizeCase& c : kNormalizeCases) {
    SCOPED_TRACE(c.name);
    // The same cases on x and y; a case whose only non-zero part is z becomes zero.
    const hkvVec2 input(c.input.x, c.input.y);
    // The xy projection fails wherever the 3D case fails, and also when x and y are both zero: the
    // axis case (0, 0, -7) drops to (0, 0) and is refused.
    const bool succeeds = c.succeeds && !(c.input.x == 0 && c.input.y == 0);
    hkvVec2 v = input;
    EXPECT_EQ(v.normalize(), succeeds);
    if (succeeds) {
      hkvVec2 expected(c.expected.x, c.expected.y);
      // The 3D expectation is renormalised because its xy part need not be unit: small but valid
      // gives (0, 0.6), which becomes (0, 1).
      expected.normalize();
      EXPECT_TRUE(near(v, expected));
      EXPECT_TRUE(near(input.getNormalized(), expected));
    } else {
      EXPECT_EQ(std::memcmp(&v, &input, sizeof v), 0);
    }
  }
}

TEST(MathVectorTest, Vec3Arithmetic) {
  const hkvVec3 a(1, 2, 3), b(-4, 5, 0.5f);
  EXPECT_EQ(a + b, hkvVec3(-3, 7, 3.5f));
  EXPECT_EQ(a - b, hkvVec3(5, -3, 2.5f));
  EXPECT_EQ(a * 2.0f, hkvVec3(2, 4, 6));
  EXPECT_EQ(2.0f * a, hkvVec3(2, 4, 6));
  EXPECT_EQ(a / 2.0f, hkvVec3(0.5f, 1, 1.5f));
  EXPECT_EQ(-a, hkvVec3(-1, -2, -3));
  hkvVec3 c = a;
  c.negate();
  EXPECT_EQ(c, -a);
  c = a;
  c += b;
  c -= a;
  EXPECT_EQ(c, b);
  c *= 4.0f;
  c /= 2.0f;
  EXPECT_EQ(c, b * 2.0f);
  // 1 * -4 + 2 * 5 + 3 * 0.5 = 7.5.
  EXPECT_FLOAT_EQ(a.dot(b), -4 + 10 + 1.5f);

  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[2], 3);
  c[1] = 9;
  EXPECT_EQ(c.y, 9);
  c.set(7, 8, 9);
  EXPECT_EQ(c, hkvVec3(7, 8, 9));
  c.setZero();
  EXPECT_EQ(c, hkvVec3());
  // getAsVec2 drops z.
  EXPECT_EQ(hkvVec3(1, 2, 3).getAsVec2(), hkvVec2(1, 2));
}

TEST(MathVectorTest, CrossProductIsRightHanded) {
  const hkvVec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  EXPECT_EQ(x.cross(y), z);
  EXPECT_EQ(y.cross(z), x);
  EXPECT_EQ(z.cross(x), y);
  EXPECT_EQ(y.cross(x), -z);
  const hkvVec3 a(1, 2, 3), b(-4, 5, 0.5f);
  const hkvVec3 c = a.cross(b);
  // The cross product is perpendicular to both inputs, so both dot products vanish up to rounding.
  EXPECT_NEAR(c.dot(a), 0.0f, 1e-5f);
  EXPECT_NEAR(c.dot(b), 0.0f, 1e-5f);
  // In the plane the scalar cross is the z of the 3D one.
  EXPECT_FLOAT_EQ(hkvVec2(1, 2).cross(hkvVec2(-4, 5)), hkvVec3(1, 2, 0).cross(hkvVec3(-4, 5, 0)).z);
}

TEST(MathVectorTest, LengthsAndDistances) {
  EXPECT_FLOAT_EQ(hkvVec3(2, 3, 6).getLength(), 7.0f);
  EXPECT_FLOAT_EQ(hkvVec3(2, 3, 6).getLengthSquared(), 49.0f);
  EXPECT_FLOAT_EQ(hkvVec3(1, 1, 1).getDistanceTo(hkvVec3(3, 4, 7)), 7.0f);
  EXPECT_FLOAT_EQ(hkvVec3(1, 1, 1).getDistanceToSquared(hkvVec3(3, 4, 7)), 49.0f);
  EXPECT_FLOAT_EQ(hkvVec2(3, 4).getLength(), 5.0f);
  EXPECT_FLOAT_EQ(hkvVec2(1, 1).getDistanceTo(hkvVec2(4, 5)), 5.0f);
  EXPECT_FLOAT_EQ(hkvVec2(1, 1).getDistanceToSquared(hkvVec2(4, 5)), 25.0f);
  // Neither overflows nor underflows where the squares would in float.
  EXPECT_FLOAT_EQ(hkvVec3(3e30f, 4e30f, 0).getLength(), 5e30f);
  // 3e-30 squared is 9e-60, below the smallest positive float of about 1.4e-45.
  EXPECT_FLOAT_EQ(hkvVec3(3e-30f, 4e-30f, 0).getLength(), 5e-30f);
}

TEST(MathVectorTest, LerpEndsAndMiddle) {
  const hkvVec3 a(1, -2, 10), b(3, 2, -10);
  EXPECT_EQ(hkvVec3::lerp(a, b, 0.0f), a);
  EXPECT_EQ(hkvVec3::lerp(a, b, 1.0f), b);
  EXPECT_EQ(hkvVec3::lerp(a, b, 0.5f), hkvVec3(2, 0, 0));
  // (1, -2, 10) + 2 * (2, 4, -20) gives (5, 6, -30).
  EXPECT_EQ(hkvVec3::lerp(a, b, 2.0f), hkvVec3(5, 6, -30)); // not clamped
  EXPECT_EQ(hkvVec2::lerp(hkvVec2(0, 4), hkvVec2(2, 0), 0.25f), hkvVec2(0.5f, 3));
}

TEST(MathVectorTest, EpsilonComparisons) {
  const hkvVec3 a(1, 2, 3);
  // The default epsilon accepts a 1e-6 difference and refuses 1e-3.
  EXPECT_TRUE(a.isEqual(hkvVec3(1.000001f, 2, 2.999999f)));
  EXPECT_FALSE(a.isEqual(hkvVec3(1.001f, 2, 3)));
  EXPECT_TRUE(a.isEqual(hkvVec3(1.001f, 2, 3), 0.01f));
  // A NaN component is never equal, whatever the epsilon.
  EXPECT_FALSE(a.isEqual(hkvVec3(1, 2, kNaN), 1.0f));
  // isZero uses a tolerance too: 1e-7 counts as zero, 0.1 does not.
  EXPECT_TRUE(hkvVec3(1e-7f, 0, -1e-7f).isZero());
  EXPECT_FALSE(hkvVec3(0, 0.1f, 0).isZero());
  EXPECT_TRUE(hkvVec2(1, 2).isEqual(hkvVec2(1, 2.000001f)));
  EXPECT_FALSE(hkvVec2(1, 2).isEqual(hkvVec2(1, 2.1f)));
  EXPECT_TRUE(hkvVec4(1, 2, 3, 4).isEqual(hkvVec4(1, 2, 3, 4.000001f)));
  EXPECT_FALSE(hkvVec4(1, 2, 3, 4).isEqual(hkvVec4(1, 2, 3, 4.1f)));
  EXPECT_FALSE(hkvVec3(kInf, 0, 0).isFinite());
  EXPECT_TRUE(hkvVec3(1, 2, 3).isFinite());
}

TEST(MathVectorTest, ScalarHelpers) {
  // degToRad(1) is pi / 180, about 0.017453292, and radToDeg(1) is 180 / pi, about 57.295776.
  EXPECT_FLOAT_EQ(hkvMath::degToRad(180.0f), hkvMath::pi);
  EXPECT_FLOAT_EQ(hkvMath::degToRad(1.0f), 0.017453292f);
  EXPECT_FLOAT_EQ(hkvMath::radToDeg(1.0f), 57.295776f);
  EXPECT_FLOAT_EQ(hkvMath::radToDeg(hkvMath::degToRad(-123.5f)), -123.5f);
  // clamp is tested with both int and float arguments.
  EXPECT_EQ(hkvMath::clamp(5, 0, 3), 3);
  EXPECT_EQ(hkvMath::clamp(-5, 0, 3), 0);
  EXPECT_EQ(hkvMath::clamp(0.5f, 0.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(hkvMath::lerp(2.0f, 4.0f, 0.25f), 2.5f);
  EXPECT_TRUE(hkvMath::isFinite(1.0f));
  EXPECT_FALSE(hkvMath::isFinite(kNaN));
  EXPECT_FALSE(hkvMath::isFinite(-kInf));
  EXPECT_TRUE(hkvMath::isEqual(1.0f, 1.000001f));
  EXPECT_FALSE(hkvMath::isEqual(1.0f, 1.1f));
  EXPECT_TRUE(hkvMath::isEqual(1.0f, 1.1f, 0.2f));
  // NaN is unequal even to itself with a wide epsilon.
  EXPECT_FALSE(hkvMath::isEqual(kNaN, kNaN, 1.0f));
}

} // namespace
