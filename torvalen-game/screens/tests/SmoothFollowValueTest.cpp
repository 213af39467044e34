// The speed-limited follower of the shop's wheel and the map's scroll, and
// the wheel's shortest turn.
#include <gtest/gtest.h>

#include "screens/SmoothFollowValue.h"

namespace {
struct AngleCase {
  float angle, current, expected;
};
} // namespace

TEST(ShortestAngleTarget, TurnsTheShortWayRound) {
  const AngleCase cases[] = {
      {10, 350, 370},  // forward over 360
      {350, 10, -10},  // backward under 0
      {90, 0, 90},     // plain quarter
      {270, 0, -90},   // three quarters forward is one back
      {180, 720, 900}, // keeps the turns already made
      {0, 180, 0},     // exactly half: no wrap
  };
  for (const AngleCase& c : cases)
    EXPECT_FLOAT_EQ(shortestAngleTarget(c.angle, c.current), c.expected) << c.angle << " from " << c.current;
}

TEST(SmoothFollowValue, ReachesTheTargetWithinItsLimitsAndSnaps) {
  SmoothFollowValue wheel{0, 90, 0, 240, 500, 20, 20};
  float fastest = 0.0f;
  int steps = 0;
  for (; steps < 600 && !(wheel.value == wheel.target && wheel.speed == 0.0f); ++steps) {
    const float before = wheel.speed;
    wheel.step(1.0f / 60.0f);
    if (wheel.speed != 0.0f) // apart from the final snap, the acceleration is bounded
      EXPECT_LE(std::abs(wheel.speed - before), 500.0f / 60.0f + 1e-3f);
    fastest = std::max(fastest, std::abs(wheel.speed));
  }
  EXPECT_EQ(wheel.value, 90.0f);
  EXPECT_EQ(wheel.speed, 0.0f);
  EXPECT_LE(fastest, 240.0f + 500.0f / 60.0f);
  EXPECT_GT(steps, 20); // it turns, it does not jump
}

TEST(SmoothFollowValue, ZeroWindowsMeanFullSpeedAndFullAcceleration) {
  SmoothFollowValue f{0, 100, 0, 10, 5, 0, 0};
  f.step(1.0f);
  EXPECT_FLOAT_EQ(f.speed, 5.0f);
  EXPECT_FLOAT_EQ(f.value, 5.0f);
}
