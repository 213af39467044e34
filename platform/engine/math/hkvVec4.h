#pragma once
// Four-component float vector; used where four floats travel together, such
// as a colour in 0..1 channels.
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec3.h"

class hkvVec4 {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr hkvVec4() = default;
  constexpr hkvVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr hkvVec4(const hkvVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  void set(float x_, float y_, float z_, float w_) { *this = hkvVec4(x_, y_, z_, w_); }
  void setZero() { *this = hkvVec4(); }

  // Index 0 is x, 1 is y, 2 is z, 3 is w; other indices are undefined.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  // x, y and z, dropping w.
  constexpr hkvVec3 getAsVec3() const { return {x, y, z}; }

  // Exact comparison; use isEqual for computed values.
  constexpr bool operator==(const hkvVec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool isEqual(const hkvVec4& v, float epsilon = hkvMath::defaultEpsilon) const {
    return getAsVec3().isEqual(v.getAsVec3(), epsilon) && hkvMath::isEqual(w, v.w, epsilon);
  }
};
