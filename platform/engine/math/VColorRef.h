#pragma once
// 32-bit colour: red, green, blue and alpha bytes, in that order in memory
// (the layout of GL_RGBA / GL_UNSIGNED_BYTE vertex colours).
#include "engine/math/hkvVec4.h"

#include <cstdint>

class VColorRef {
public:
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  // All four channels 0.
  constexpr VColorRef() = default;
  constexpr VColorRef(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}

  // Channels in 0..1, clamped (NaN counts as 0) and rounded to the nearest byte.
  static VColorRef fromFloat(float r, float g, float b, float a = 1.0f);
  // x, y, z, w as red, green, blue, alpha, as fromFloat.
  static VColorRef fromVec4(const hkvVec4& v) { return fromFloat(v.x, v.y, v.z, v.w); }
  // Channels divided by 255: red, green, blue, alpha in x, y, z, w.
  hkvVec4 getAsVec4() const;

  // Packed as 0xRRGGBBAA, independent of byte order.
  constexpr std::uint32_t getRGBA() const {
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | std::uint32_t(a);
  }
  static constexpr VColorRef fromRGBA(std::uint32_t rgba) {
    return {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8), std::uint8_t(rgba)};
  }

  void setRGBA(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) {
    *this = {r_, g_, b_, a_};
  }
  // Alpha is kept.
  void setRGB(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) { *this = {r_, g_, b_, a}; }
  void clear() { *this = VColorRef(); }

  constexpr bool isZero() const { return getRGBA() == 0; }
  // Red, green and blue 0; alpha is not looked at.
  constexpr bool isBlack() const { return r == 0 && g == 0 && b == 0; }
  // (r + g + b) / 765: 0 for black, 1 for white.
  float getIntensity() const;

  // Every channel, alpha too, from * (1 - t) + to * t with t clamped to 0..1
  // (NaN counts as 0), truncated to a byte.
  static VColorRef lerp(const VColorRef& from, const VColorRef& to, float t);

  constexpr bool operator==(const VColorRef& c) const { return getRGBA() == c.getRGBA(); }

  // Per channel, alpha too: sum at most 255, difference at least 0.
  VColorRef operator+(const VColorRef& c) const;
  VColorRef operator-(const VColorRef& c) const;
  // Per channel, alpha too: (x * y) >> 8, a cheap modulation (255 * 255 gives 254).
  VColorRef operator*(const VColorRef& c) const;
  // Per channel, alpha too: channel * f truncated and clamped to 0..255;
  // negative and NaN factors count as 0.
  VColorRef operator*(float f) const;
  VColorRef& operator+=(const VColorRef& c) { return *this = *this + c; }
  VColorRef& operator-=(const VColorRef& c) { return *this = *this - c; }
  VColorRef& operator*=(const VColorRef& c) { return *this = *this * c; }
  VColorRef& operator*=(float f) { return *this = *this * f; }
};
