#pragma once
// Rotation quaternion (x, y, z vector part, w scalar part). Products follow
// the matrix order: (a * b) rotates by b first, then by a.
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec3.h"

class hkvQuat {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  // Identity.
  constexpr hkvQuat() = default;
  constexpr hkvQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  void set(float x_, float y_, float z_, float w_) { *this = hkvQuat(x_, y_, z_, w_); }
  void setIdentity() { *this = hkvQuat(); }

  constexpr hkvVec3 getVectorPart() const { return {x, y, z}; }

  // Hamilton product: vector part a.w * b.v + b.w * a.v + a.v x b.v,
  // scalar part a.w * b.w - a.v . b.v.
  hkvQuat operator*(const hkvQuat& q) const;
  hkvQuat& operator*=(const hkvQuat& q) { return *this = *this * q; }
  // All four components negated: the same rotation.
  constexpr hkvQuat operator-() const { return {-x, -y, -z, -w}; }

  constexpr float dot(const hkvQuat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

  // The conjugate is the inverse rotation of a unit quaternion.
  void conjugate() { *this = getConjugated(); }
  constexpr hkvQuat getConjugated() const { return {-x, -y, -z, w}; }

  float getLength() const;
  // Scales to unit length. Fails and leaves the quaternion untouched when every
  // component lies within +-hkvMath::normalizeEpsilon or one is NaN or infinite.
  bool normalize();
  hkvQuat getNormalized() const {
    hkvQuat q = *this;
    q.normalize();
    return q;
  }
  bool isNormalized(float epsilon = hkvMath::defaultEpsilon) const {
    return hkvMath::isEqual(dot(*this), 1.0f, 2.0f * epsilon);
  }

  // Component-wise comparison; q and -q stand for the same rotation but are not equal here.
  bool isEqual(const hkvQuat& q, float epsilon = hkvMath::defaultEpsilon) const {
    return getVectorPart().isEqual(q.getVectorPart(), epsilon) && hkvMath::isEqual(w, q.w, epsilon);
  }
  bool isIdentity(float epsilon = hkvMath::defaultEpsilon) const { return isEqual(hkvQuat(), epsilon); }

  // Rotates v by this unit quaternion.
  hkvVec3 transform(const hkvVec3& v) const;

  // Conversions; the quaternion must be unit length, the matrix a rotation.
  hkvMat3 getAsMat3() const;
  void setFromMat3(const hkvMat3& m);

  // Rotation by `radians` about `axis` (right-hand rule; the axis need not be
  // unit length). Fails and leaves the quaternion untouched for a zero or
  // non-finite axis.
  bool setFromAxisAngle(const hkvVec3& axis, float radians);

  // Spherical interpolation between unit quaternions along the shorter arc:
  // `from` at t = 0, `to` (or -to) at t = 1, constant angular speed in between.
  void setSlerp(const hkvQuat& from, const hkvQuat& to, float t);
};
