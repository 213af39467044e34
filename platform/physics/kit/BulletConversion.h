/*
 * Converts vectors, quaternions and transforms between the two libraries one component at a time.
 * The transform forms convert the rotation and the translation separately, through the quaternion
 * and vector forms.
 */
#pragma once
// Conversions between the kit's maths types and Bullet's (inside the layer only).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkTransform.h"
#include "physics/kit/hkVector4.h"

namespace BulletConversion {

inline btVector3 toBullet(const hkVector4& v) {
  return {v.x, v.y, v.z};
}
inline hkVector4 fromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBullet(const hkQuaternion& q) {
  // Both quaternion types are given their parts in x, y, z, w order, so nothing is reordered.
  return {q.x, q.y, q.z, q.w};
}
inline hkQuaternion fromBullet(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBullet(const hkTransform& t) {
  return btTransform(toBullet(t.getRotation()), toBullet(t.getTranslation()));
}
inline hkTransform fromBullet(const btTransform& t) {
  return {fromBullet(t.getRotation()), fromBullet(t.getOrigin())};
}

} // namespace BulletConversion
