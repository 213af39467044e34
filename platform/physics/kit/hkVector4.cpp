/*
 * Length, normalization and finiteness of the xyz part; w is never read or changed. normalize3
 * refuses zero, NaN or infinite lengths instead of dividing.
 */
#include "physics/kit/hkVector4.h"

#include <cmath>

float hkVector4::length3() const {
  return std::sqrt(lengthSquared3());
}

bool hkVector4::normalize3() {
  const float len = length3();
  if (!(len > 1.0e-12f) || !std::isfinite(len))
    return false;
  const float inv = 1.0f / len;
  x *= inv;
  y *= inv;
  z *= inv;
  return true;
}

bool hkVector4::isOk3() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
