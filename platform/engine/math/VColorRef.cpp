/*
 * Converts colours between floats and bytes and implements per-channel arithmetic that saturates
 * instead of wrapping. Every float-to-byte path goes through truncateToByte, so out-of-range and
 * NaN values clamp rather than hit undefined conversions.
 */
#include "engine/math/VColorRef.h"

#include <algorithm>

namespace {

// v truncated toward zero into 0..255; NaN gives 0. Converting an out-of-range
// float straight to an integer would be undefined.
std::uint8_t truncateToByte(float v) {
  // Written as !(v > 0) so that NaN, which fails every comparison, lands in the 0 branch.
  if (!(v > 0.0f))
    return 0;
  if (v >= 255.0f)
    return 255;
  return static_cast<std::uint8_t>(v);
}

std::uint8_t unitToByte(float v) {
  // Adding 0.5 before truncating rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values
  // above 1 are capped first, so 2.0 gives 255.
  return truncateToByte(std::min(v, 1.0f) * 255.0f + 0.5f);
}

} // namespace

VColorRef VColorRef::fromFloat(float r, float g, float b, float a) {
  return {unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)};
}

hkvVec4 VColorRef::getAsVec4() const {
  constexpr float scale = 1.0f / 255.0f;
  return {r * scale, g * scale, b * scale, a * scale};
}

float VColorRef::getIntensity() const {
  // 765 is 3 × 255, so white gives exactly 1.
  return float(r + g + b) * (1.0f / 765.0f);
}

VColorRef VColorRef::lerp(const VColorRef& from, const VColorRef& to, float t) {
  // A NaN t fails the comparison and becomes 0, giving from unchanged.
  t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
  const float s = 1.0f - t;
  return {truncateToByte(from.r * s + to.r * t), truncateToByte(from.g * s + to.g * t),
          truncateToByte(from.b * s + to.b * t), truncateToByte(from.a * s + to.a * t)};
}

VColorRef VColorRef::operator+(const VColorRef& c) const {
  // Works in int so the sum cannot wrap before it is clamped, for example 200 + 100 gives 255.
  auto add = [](int x, int y) { return static_cast<std::uint8_t>(std::min(x + y, 255)); };
  return {add(r, c.r), add(g, c.g), add(b, c.b), add(a, c.a)};
}

VColorRef VColorRef::operator-(const VColorRef& c) const {
  auto sub = [](int x, int y) { return static_cast<std::uint8_t>(std::max(x - y, 0)); };
  return {sub(r, c.r), sub(g, c.g), sub(b, c.b), sub(a, c.a)};
}

VColorRef VColorRef::operator*(const VColorRef& c) const {
  auto mul = [](int x, int y) { return static_cast<std::uint8_t>((x * y) >> 8); };
  return {mul(r, c.r), mul(g, c.g), mul(b, c.b), mul(a, c.a)};
}

VColorRef VColorRef::operator*(float f) const {
  return {truncateToByte(r * f), truncateToByte(g * f), truncateToByte(b * f), truncateToByte(a * f)};
}
