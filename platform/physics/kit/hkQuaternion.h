#pragma once
#include "physics/kit/hkVector4.h"

// The kit's rotation: a unit quaternion (x, y, z vector part, w scalar part).
// Products compose right to left: (a * b) rotates by b first, then by a.
class hkQuaternion {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr hkQuaternion() = default;
  constexpr hkQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Rotation by `angle` radians about `axis` (need not be unit length; a zero
  // axis gives the identity).
  hkQuaternion(const hkVector4& axis, float angle);

  static constexpr hkQuaternion getIdentity() { return {}; }
  void setIdentity() { *this = hkQuaternion(); }

  hkQuaternion operator*(const hkQuaternion& q) const;
  constexpr hkQuaternion getConjugate() const { return {-x, -y, -z, w}; }
  void normalize();

  hkVector4 rotate(const hkVector4& v) const;
  // Spherical interpolation along the shorter arc: from at t = 0, to at t = 1.
  void setSlerp(const hkQuaternion& from, const hkQuaternion& to, float t);
};
