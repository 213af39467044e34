#pragma once
// Three-component float vector: positions, directions, velocities and Euler
// angle triples. World space is right-handed, z up, in metres.
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec2.h"

class hkvVec3 {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr hkvVec3() = default;
  constexpr hkvVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  void setZero() { set(0.0f, 0.0f, 0.0f); }

  // Index 0 is x, 1 is y, 2 is z; other indices are undefined.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  // x and y, dropping z.
  constexpr hkvVec2 getAsVec2() const { return {x, y}; }

  constexpr hkvVec3 operator-() const { return {-x, -y, -z}; }
  void negate() { *this = -*this; }
  constexpr hkvVec3 operator+(const hkvVec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  constexpr hkvVec3 operator-(const hkvVec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  constexpr hkvVec3 operator*(float f) const { return {x * f, y * f, z * f}; }
  constexpr hkvVec3 operator/(float f) const { return {x / f, y / f, z / f}; }
  hkvVec3& operator+=(const hkvVec3& v) { return *this = *this + v; }
  hkvVec3& operator-=(const hkvVec3& v) { return *this = *this - v; }
  hkvVec3& operator*=(float f) { return *this = *this * f; }
  hkvVec3& operator/=(float f) { return *this = *this / f; }

  // Exact comparison; use isEqual for computed values.
  constexpr bool operator==(const hkvVec3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool isEqual(const hkvVec3& v, float epsilon = hkvMath::defaultEpsilon) const {
    return hkvMath::isEqual(x, v.x, epsilon) && hkvMath::isEqual(y, v.y, epsilon) &&
           hkvMath::isEqual(z, v.z, epsilon);
  }
  bool isZero(float epsilon = hkvMath::defaultEpsilon) const { return isEqual(hkvVec3(), epsilon); }
  bool isFinite() const { return hkvMath::isFinite(x) && hkvMath::isFinite(y) && hkvMath::isFinite(z); }
  bool isNormalized(float epsilon = hkvMath::defaultEpsilon) const {
    return hkvMath::isEqual(getLengthSquared(), 1.0f, 2.0f * epsilon);
  }

  constexpr float dot(const hkvVec3& v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr hkvVec3 cross(const hkvVec3& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }

  float getLength() const;
  constexpr float getLengthSquared() const { return dot(*this); }
  float getDistanceTo(const hkvVec3& v) const { return (v - *this).getLength(); }
  constexpr float getDistanceToSquared(const hkvVec3& v) const { return (v - *this).getLengthSquared(); }

  // Scales to unit length. Fails and leaves the vector untouched when every
  // component lies within +-hkvMath::normalizeEpsilon or one is NaN or infinite.
  bool normalize();
  // The normalised copy, or an unchanged copy when normalize would fail.
  hkvVec3 getNormalized() const {
    hkvVec3 v = *this;
    v.normalize();
    return v;
  }

  static constexpr hkvVec3 lerp(const hkvVec3& a, const hkvVec3& b, float t) { return a + (b - a) * t; }
};

constexpr hkvVec3 operator*(float f, const hkvVec3& v) {
  return v * f;
}
