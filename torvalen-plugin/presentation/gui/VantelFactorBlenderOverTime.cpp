/*
 * Moves the factor by direction·dt/time, then handles overshoot according to the mode. The curve
 * getters reshape the current factor without changing it.
 */
#include "presentation/gui/VantelFactorBlenderOverTime.h"

void VantelFactorBlenderOverTime::update(float dt) {
  factor += direction * dt / time;
  if (direction > 0.0f && factor > target) {
    if (mode == VantelBlenderMode::PingPong) {
      // The overshoot is reflected: with target 1, a factor of 1.1 becomes 0.9, which then heads
      // towards 0.
      factor = 2.0f * target - factor;
      direction = -1.0f;
      target = 0.0f;
    } else if (mode == VantelBlenderMode::Wrap) {
      factor -= target;
    } else {
      factor = target;
      direction = 0.0f;
    }
  } else if (direction < 0.0f && factor < target) {
    if (mode == VantelBlenderMode::PingPong) {
      factor = 2.0f * target - factor;
      direction = 1.0f;
      target = 1.0f;
    } else if (mode == VantelBlenderMode::Wrap) {
      // Wrap adds 1, so a factor of -0.1 becomes 0.9.
      factor += 1.0f;
    } else {
      factor = target;
      direction = 0.0f;
    }
  }
}

float VantelFactorBlenderOverTime::getFactorCubic(float a, float b) const {
  const float f = factor;
  const float c = b - 1.0f - a;
  return (a - c + c * f) * f * f + (1.0f - a) * f;
}

float VantelFactorBlenderOverTime::getFactorExp(int n) const {
  // Raises the base to the power |n| by repeated squaring, one bit of the exponent per loop.
  unsigned e = static_cast<unsigned>(n < 0 ? -static_cast<long>(n) : n);
  float base = factor - 1.0f;
  float result = 1.0f;
  while (e) {
    if (e & 1u)
      result *= base;
    base *= base;
    e >>= 1u;
  }
  return n >= 0 ? result + 1.0f : 1.0f / result + 1.0f;
}
