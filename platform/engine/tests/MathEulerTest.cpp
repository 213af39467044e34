// Euler angle conventions and conversions.
#include "MathTestSupport.h"

#include "engine/math/hkvEulerUtil.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using mathtest::isRotation;
using mathtest::near;
using mathtest::sameRotation;

namespace {

struct Orientation {
  float yaw, pitch, roll; // degrees
};

std::string name(const Orientation& o) {
  return "yaw " + std::to_string(o.yaw) + " pitch " + std::to_string(o.pitch) + " roll " +
         std::to_string(o.roll);
}

hkvMat3 matFromDeg(const Orientation& o) {
  return hkvEulerUtil::ConvertEulerToMat3_Rad(hkvMath::degToRad(o.roll), hkvMath::degToRad(o.pitch),
                                              hkvMath::degToRad(o.yaw));
}

hkvQuat quatFromDeg(const Orientation& o) {
  return hkvEulerUtil::ConvertEulerToQuaternion_Rad(hkvMath::degToRad(o.roll), hkvMath::degToRad(o.pitch),
                                                    hkvMath::degToRad(o.yaw));
}

// Rz(yaw) * Ry(pitch) * Rx(roll) built from single-axis turns.
hkvMat3 composedFromAxes(const Orientation& o) {
  hkvMat3 rz, ry, rx;
  rz.setFromAxisAngle(hkvVec3(0, 0, 1), hkvMath::degToRad(o.yaw));
  ry.setFromAxisAngle(hkvVec3(0, 1, 0), hkvMath::degToRad(o.pitch));
  rx.setFromAxisAngle(hkvVec3(1, 0, 0), hkvMath::degToRad(o.roll));
  return rz * ry * rx;
}

TEST(MathEulerTest, AxesSignsAndOrder) {
  const struct {
    Orientation o;
    hkvVec3 v, expected;
  } cases[] = {
      {{90, 0, 0}, {1, 0, 0}, {0, 1, 0}}, // yaw turns +x towards +y
      {{90, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // pitch turns +z towards +x
      {{0, 0, 90}, {0, 1, 0}, {0, 0, 1}},  // roll turns +y towards +z
      {{90, 0, 90}, {0, 1, 0}, {0, 0, 1}}, // roll first: +y -> +z, then yaw keeps +z
      {{90, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}}, // pitch first: +x -> -z, yaw keeps -z
      {{90, 90, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 90, 90}, {0, 1, 0}, {1, 0, 0}}, // +y -> +z -> +x
      {{-90, 0, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name(c.o) + " on " + mathtest::str(c.v));
    EXPECT_TRUE(near(matFromDeg(c.o) * c.v, c.expected));
    EXPECT_TRUE(near(quatFromDeg(c.o).transform(c.v), c.expected));
    hkvMat3 m;
    m.setFromEulerAngles(c.o.yaw, c.o.pitch, c.o.roll);
    EXPECT_TRUE(near(m * c.v, c.expected));
  }
}

// Angles in the ranges the conversions give back (pitch -90..90, yaw and roll
// -180..180) and away from gimbal lock come back unchanged.
const Orientation kCanonical[] = {
    {0, 0, 0},        {30, 0, 0},     {0, 45, 0},    {0, 0, -60},      {10, 20, 30},
    {-170, -80, 175}, {135, 60, -45}, {-90, 10, 90}, {179, -89, -179}, {0, 89.9f, 10},
};

// Pitch +-90: only yaw - roll (pitch 90) or yaw + roll (pitch -90) is defined.
const Orientation kGimbal[] = {{90, 90, 0}, {30, 90, 40}, {-50, -90, 20}, {0, -90, 0}, {170, 90, -170}};

// Out of the canonical ranges: another triple gives the same rotation.
const Orientation kOther[] = {{180, 0, 0}, {-180, 0, 180}, {0, 120, 0}, {720, 0, 0}, {30, 200, -300}};

void checkConsistent(const Orientation& o) {
  SCOPED_TRACE(name(o));
  const hkvMat3 m = matFromDeg(o);
  const hkvQuat q = quatFromDeg(o);
  EXPECT_TRUE(isRotation(m));
  EXPECT_TRUE(q.isNormalized());
  EXPECT_TRUE(near(m, composedFromAxes(o), 1e-5f));
  EXPECT_TRUE(near(q.getAsMat3(), m, 1e-5f));
  hkvQuat fromMat;
  fromMat.setFromMat3(m);
  EXPECT_TRUE(sameRotation(fromMat, q, 1e-5f));

  // Back to angles and forward again gives the same rotation.
  float roll = 0, pitch = 0, yaw = 0;
  hkvEulerUtil::ConvertMat3ToEuler_Rad(m, roll, pitch, yaw);
  EXPECT_TRUE(near(hkvEulerUtil::ConvertEulerToMat3_Rad(roll, pitch, yaw), m, 1e-5f));
  EXPECT_LE(std::fabs(pitch), hkvMath::pi / 2);
  EXPECT_LE(std::fabs(yaw), hkvMath::pi);
  EXPECT_LE(std::fabs(roll), hkvMath::pi);
  hkvEulerUtil::ConvertQuaternionToEuler_Rad(q, roll, pitch, yaw);
  EXPECT_TRUE(sameRotation(hkvEulerUtil::ConvertEulerToQuaternion_Rad(roll, pitch, yaw), q, 1e-5f));

  // The degree helpers of hkvMat3 take and give (yaw, pitch, roll).
  hkvMat3 viaDeg;
  viaDeg.setFromEulerAngles(o.yaw, o.pitch, o.roll);
  EXPECT_TRUE(near(viaDeg, m, 1e-6f));
  const hkvVec3 back = m.getEulerAngles();
  hkvMat3 again;
  again.setFromEulerAngles(back.x, back.y, back.z);
  EXPECT_TRUE(near(again, m, 1e-5f));
}

TEST(MathEulerTest, ConversionsAgreeForEveryOrientation) {
  for (const Orientation& o : kCanonical)
    checkConsistent(o);
  for (const Orientation& o : kGimbal)
    checkConsistent(o);
  for (const Orientation& o : kOther)
    checkConsistent(o);
}

TEST(MathEulerTest, CanonicalAnglesComeBack) {
  for (const Orientation& o : kCanonical) {
    SCOPED_TRACE(name(o));
    const hkvVec3 back = matFromDeg(o).getEulerAngles();
    EXPECT_TRUE(near(back, hkvVec3(o.yaw, o.pitch, o.roll), 2e-3f)) << mathtest::str(back);
    float roll = 0, pitch = 0, yaw = 0;
    hkvEulerUtil::ConvertQuaternionToEuler_Rad(quatFromDeg(o), roll, pitch, yaw);
    EXPECT_NEAR(hkvMath::radToDeg(yaw), o.yaw, 2e-3f);
    EXPECT_NEAR(hkvMath::radToDeg(pitch), o.pitch, 2e-3f);
    EXPECT_NEAR(hkvMath::radToDeg(roll), o.roll, 2e-3f);
  }
}

TEST(MathEulerTest, GimbalLockGivesTheTurnToYaw) {
  for (const Orientation& o : kGimbal) {
    SCOPED_TRACE(name(o));
    const hkvVec3 back = matFromDeg(o).getEulerAngles();
    EXPECT_EQ(back.z, 0.0f); // roll
    EXPECT_NEAR(back.y, o.pitch, 1e-3f);
    // Pitch 90: yaw - roll is what is defined; pitch -90: yaw + roll.
    const float expectedYaw = o.pitch > 0 ? o.yaw - o.roll : o.yaw + o.roll;
    const float diff = std::remainder(back.x - expectedYaw, 360.0f);
    EXPECT_NEAR(diff, 0.0f, 1e-3f) << back.x;
  }
}

TEST(MathEulerTest, LookDirectionYaw) {
  // A level look direction d gives yaw = atan2(d.y, d.x) - 90 degrees and no pitch or roll.
  const hkvVec3 directions[] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 1, 0}, {-3, -4, 0}, {0.5f, -2, 0}};
  for (const hkvVec3& d : directions) {
    SCOPED_TRACE(mathtest::str(d));
    hkvMat3 m;
    ASSERT_TRUE(m.setLookInDirection(d));
    const hkvVec3 e = m.getEulerAngles();
    const float expectedYaw = hkvMath::radToDeg(std::atan2(d.y, d.x)) - 90.0f;
    EXPECT_NEAR(std::remainder(e.x - expectedYaw, 360.0f), 0.0f, 1e-3f) << e.x;
    EXPECT_NEAR(e.y, 0.0f, 1e-4f);
    EXPECT_NEAR(e.z, 0.0f, 1e-4f);
  }
  // Looking 45 degrees up along +y is a turn about +x.
  hkvMat3 m;
  ASSERT_TRUE(m.setLookInDirection(hkvVec3(0, 1, 1)));
  EXPECT_TRUE(near(m.getEulerAngles(), hkvVec3(0, 0, 45), 1e-3f));
}

TEST(MathEulerTest, OrientationVectorGoesInReversed) {
  // An orientation vector (yaw, pitch, roll) in degrees is handed to the
  // radian conversions as (z, y, x).
  const hkvVec3 o(25, -40, 110);
  const hkvVec3 r(hkvMath::degToRad(o.x), hkvMath::degToRad(o.y), hkvMath::degToRad(o.z));
  hkvMat3 m;
  m.setFromEulerAngles(o.x, o.y, o.z);
  EXPECT_TRUE(near(hkvEulerUtil::ConvertEulerToQuaternion_Rad(r.z, r.y, r.x).getAsMat3(), m, 1e-5f));
  EXPECT_TRUE(near(hkvEulerUtil::ConvertEulerToMat3_Rad(r.z, r.y, r.x), m, 1e-6f));
}

} // namespace
