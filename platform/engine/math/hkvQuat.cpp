/*
 * Implements the hkvQuat operations that need more than a line: the Hamilton product, length and
 * normalisation summed in double, rotating a vector, conversion to and from hkvMat3, axis-angle
 * construction and spherical interpolation. setFromMat3 and setSlerp both end with normalize, so
 * rounding does not leave the result off unit length.
 */
#include "engine/math/hkvQuat.h"

#include <cmath>

hkvQuat hkvQuat::operator*(const hkvQuat& q) const {
  return {w * q.x + q.w * x + (y * q.z - z * q.y), //
          w * q.y + q.w * y + (z * q.x - x * q.z), //
          w * q.z + q.w * z + (x * q.y - y * q.x), //
          w * q.w - (x * q.x + y * q.y + z * q.z)};
}

float hkvQuat::getLength() const {
  const double dx = x, dy = y, dz = z, dw = w;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw));
}

bool hkvQuat::normalize() {
  // Non-finite components fail before any arithmetic, and an all-near-zero quaternion fails next;
  // in both cases the components stay as they were.
  if (!getVectorPart().isFinite() || !hkvMath::isFinite(w))
    return false;
  if (getVectorPart().isZero(hkvMath::normalizeEpsilon) && hkvMath::isZero(w, hkvMath::normalizeEpsilon))
    return false;
  const double dx = x, dy = y, dz = z, dw = w;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  *this = hkvQuat(static_cast<float>(dx / len), static_cast<float>(dy / len), static_cast<float>(dz / len),
                  static_cast<float>(dw / len));
  return true;
}

hkvVec3 hkvQuat::transform(const hkvVec3& v) const {
  // v + 2w (q x v) + 2 q x (q x v), with q the vector part.
  const hkvVec3 q = getVectorPart();
  // With t = 2(q × v), v + w·t + q × t expands to the formula above without building a matrix.
  const hkvVec3 t = q.cross(v) * 2.0f;
  return v + t * w + q.cross(t);
}

hkvMat3 hkvQuat::getAsMat3() const {
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z;
  const float wx = w * x, wy = w * y, wz = w * z;
  return hkvMat3(1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy), //
                 2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx), //
                 2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy));
}

void hkvQuat::setFromMat3(const hkvMat3& m) {
  // Built from the largest of w, x, y, z to keep the square root away from 0.
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  // For the identity, trace is 3 and s = sqrt(4)*2 = 4, giving (0, 0, 0, 1).
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
    set((m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s, 0.25f * s);
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    // The trace is not positive here; x is built first when m(0,0) is the largest diagonal
    // element.
    const float s = std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2)) * 2.0f; // 4x
    set(0.25f * s, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s, (m(2, 1) - m(1, 2)) / s);
  } else if (m(1, 1) > m(2, 2)) {
    const float s = std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2)) * 2.0f; // 4y
    set((m(0, 1) + m(1, 0)) / s, 0.25f * s, (m(1, 2) + m(2, 1)) / s, (m(0, 2) - m(2, 0)) / s);
  } else {
    const float s = std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1)) * 2.0f; // 4z
    set((m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, 0.25f * s, (m(1, 0) - m(0, 1)) / s);
  }
  // Removes the drift from unit length that the square root and divisions leave.
  normalize();
}

bool hkvQuat::setFromAxisAngle(const hkvVec3& axis, float radians) {
  hkvVec3 a = axis;
  if (!a.normalize())
    return false;
  // Half angle: axis (0,0,2) and pi normalise to (0,0,1), with s = 1 and w = cos(pi/2) = 0, giving
  // (0, 0, 1, 0).
  const float s = std::sin(radians * 0.5f);
  set(a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f));
  return true;
}

void hkvQuat::setSlerp(const hkvQuat& from, const hkvQuat& to, float t) {
  double cosAngle = from.dot(to);
  // q and -q are the same rotation; negating to's weight when the dot is negative keeps the blend
  // on the shorter arc.
  const double sign = cosAngle < 0.0 ? -1.0 : 1.0; // take the shorter arc
  cosAngle *= sign;

  double wFrom = 1.0 - t, wTo = t;
  // Below the cutoff, sin(angle) is far enough from 0 to divide by; at t = 0.5 and cosAngle 0,
  // both weights are sin(pi/4) ≈ 0.707.
  if (cosAngle < 0.9995) {
    const double angle = std::acos(cosAngle);
    const double invSin = 1.0 / std::sin(angle);
    wFrom = std::sin((1.0 - t) * angle) * invSin;
    wTo = std::sin(t * angle) * invSin;
  }
  // Nearly equal rotations: the linear blend, normalised below, is exact enough.
  wTo *= sign;

  const hkvQuat r(
      static_cast<float>(wFrom * from.x + wTo * to.x), static_cast<float>(wFrom * from.y + wTo * to.y),
      static_cast<float>(wFrom * from.z + wTo * to.z), static_cast<float>(wFrom * from.w + wTo * to.w));
  *this = r;
  // Corrects the linear-blend branch, whose result of two close unit quaternions falls slightly
  // short of unit length.
  normalize();
}
