/*
 * Advances the SmoothFollowValue speed controller by one time step and picks, among the angles
 * equal to a wanted angle modulo 360, the one nearest the current angle.
 */
#include "screens/SmoothFollowValue.h"

#include <cmath>

namespace {
// Share of the window [-w, w] that e has reached, 0..1; 1 without a window.
float ramp(float e, float w) {
  if (w == 0.0f)
    return 1.0f;
  if (e < -w)
    return 0.0f;
  if (e > w)
    return 1.0f;
  return (e + w) / (2.0f * w);
}
} // namespace

void SmoothFollowValue::step(float dt) {
  const float p = ramp(target - value, valueWindow);
  // With the value at its target, e is 0, so p is 0.5 and the wanted speed (2p-1)*maximumSpeed is
  // 0; the same ramp then sets how hard acceleration pushes speed towards it.
  const float q = ramp((2.0f * p - 1.0f) * maximumSpeed - speed, speedWindow);
  speed += (2.0f * q - 1.0f) * acceleration * dt;
  value += speed * dt;
  if (std::fabs(value - target) < 0.05f * valueWindow && std::fabs(speed) < 0.05f * maximumSpeed) {
    value = target;
    speed = 0.0f;
  }
}

float shortestAngleTarget(float angle, float current) {
  const float c = std::fmod(angle, 360.0f);
  const float d = std::fmod(current, 360.0f);
  const float base = current - d;
  // For angle 10 and current 350: c=10, d=350, base=0, the gap 340 exceeds 180 and c<d, so the
  // result is 370.
  if (std::fabs(d - c) > 180.0f)
    return c < d ? c + 360.0f + base : c - 360.0f + base;
  return base + c;
}
