/*
 * Quaternion arithmetic for the kit's rotations: building one from an axis and an angle,
 * composing, renormalizing, rotating vectors and interpolating. setSlerp ends with normalize, so
 * rounding in its weights still leaves a unit quaternion.
 */
#include "physics/kit/hkQuaternion.h"

#include <cmath>

hkQuaternion::hkQuaternion(const hkVector4& axis, float angle) {
  hkVector4 a = axis;
  // A zero or non-finite axis returns early, leaving the identity from the member defaults.
  if (!a.normalize3())
    return;
  const float s = std::sin(angle * 0.5f);
  *this = hkQuaternion(a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f));
}

hkQuaternion hkQuaternion::operator*(const hkQuaternion& q) const {
  return {w * q.x + q.w * x + (y * q.z - z * q.y), //
          w * q.y + q.w * y + (z * q.x - x * q.z), //
          w * q.z + q.w * z + (x * q.y - y * q.x), //
          w * q.w - (x * q.x + y * q.y + z * q.z)};
}

void hkQuaternion::normalize() {
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero, NaN or infinite length falls back to the identity instead of dividing.
  if (!(len > 1.0e-12f) || !std::isfinite(len)) {
    setIdentity();
    return;
  }
  const float inv = 1.0f / len;
  *this = hkQuaternion(x * inv, y * inv, z * inv, w * inv);
}

hkVector4 hkQuaternion::rotate(const hkVector4& v) const {
  // v + 2w (q x v) + 2 q x (q x v), with q the vector part.
  const hkVector4 q(x, y, z);
  const hkVector4 t = q.cross(v) * 2.0f;
  const hkVector4 r = hkVector4(v.x, v.y, v.z) + t * w + q.cross(t);
  return {r.x, r.y, r.z, v.w};
}

void hkQuaternion::setSlerp(const hkQuaternion& from, const hkQuaternion& to, float t) {
  double cosAngle =
      double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z + double(from.w) * to.w;
  // q and -q are the same rotation, so flipping the target when the dot product is negative takes
  // the shorter arc.
  const double sign = cosAngle < 0.0 ? -1.0 : 1.0;
  cosAngle *= sign;
  double wFrom = 1.0 - t, wTo = t;
  // Near-parallel inputs use linear weights, because sin(angle) nears zero there; for example, t =
  // 0.25 gives weights 0.75 and 0.25.
  if (cosAngle < 0.9995) {
    const double angle = std::acos(cosAngle);
    const double invSin = 1.0 / std::sin(angle);
    wFrom = std::sin((1.0 - t) * angle) * invSin;
    wTo = std::sin(t * angle) * invSin;
  }
  wTo *= sign;
  *this = hkQuaternion(float(wFrom * from.x + wTo * to.x), float(wFrom * from.y + wTo * to.y),
                       float(wFrom * from.z + wTo * to.z), float(wFrom * from.w + wTo * to.w));
  normalize();
}
