#pragma once
// Two-component float vector (positions and directions in the ground plane).
#include "engine/math/hkvMath.h"

class hkvVec2 {
public:
  float x = 0.0f;
  float y = 0.0f;

  constexpr hkvVec2() = default;
  constexpr hkvVec2(float x_, float y_) : x(x_), y(y_) {}

  void set(float x_, float y_) {
    x = x_;
    y = y_;
  }
  void setZero() { set(0.0f, 0.0f); }

  // Index 0 is x, 1 is y; other indices are undefined.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  constexpr hkvVec2 operator-() const { return {-x, -y}; }
  constexpr hkvVec2 operator+(const hkvVec2& v) const { return {x + v.x, y + v.y}; }
  constexpr hkvVec2 operator-(const hkvVec2& v) const { return {x - v.x, y - v.y}; }
  constexpr hkvVec2 operator*(float f) const { return {x * f, y * f}; }
  constexpr hkvVec2 operator/(float f) const { return {x / f, y / f}; }
  hkvVec2& operator+=(const hkvVec2& v) { return *this = *this + v; }
  hkvVec2& operator-=(const hkvVec2& v) { return *this = *this - v; }
  hkvVec2& operator*=(float f) { return *this = *this * f; }
  hkvVec2& operator/=(float f) { return *this = *this / f; }

  // Exact comparison; use isEqual for computed values.
  constexpr bool operator==(const hkvVec2& v) const { return x == v.x && y == v.y; }
  bool isEqual(const hkvVec2& v, float epsilon = hkvMath::defaultEpsilon) const {
    return hkvMath::isEqual(x, v.x, epsilon) && hkvMath::isEqual(y, v.y, epsilon);
  }
  bool isZero(float epsilon = hkvMath::defaultEpsilon) const { return isEqual(hkvVec2(), epsilon); }
  bool isFinite() const { return hkvMath::isFinite(x) && hkvMath::isFinite(y); }

  constexpr float dot(const hkvVec2& v) const { return x * v.x + y * v.y; }
  // z component of the 3D cross product: positive when v lies counter-clockwise of this.
  constexpr float cross(const hkvVec2& v) const { return x * v.y - y * v.x; }

  float getLength() const;
  constexpr float getLengthSquared() const { return dot(*this); }
  float getDistanceTo(const hkvVec2& v) const { return (v - *this).getLength(); }
  constexpr float getDistanceToSquared(const hkvVec2& v) const { return (v - *this).getLengthSquared(); }

  // Scales to unit length. Fails and leaves the vector untouched when both
  // components lie within +-hkvMath::normalizeEpsilon or one is NaN or infinite.
  bool normalize();
  // The normalised copy, or an unchanged copy when normalize would fail.
  hkvVec2 getNormalized() const {
    hkvVec2 v = *this;
    v.normalize();
    return v;
  }

  static constexpr hkvVec2 lerp(const hkvVec2& a, const hkvVec2& b, float t) { return a + (b - a) * t; }
};

constexpr hkvVec2 operator*(float f, const hkvVec2& v) {
  return v * f;
}
