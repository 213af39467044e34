#include "engine/math/hkvVec3.h"

#include <cmath>

// Lengths are summed in double so that large components do not overflow
// and small ones do not vanish before the square root.

float hkvVec3::getLength() const {
  const double dx = x, dy = y, dz = z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool hkvVec3::normalize() {
  if (!isFinite() || isZero(hkvMath::normalizeEpsilon))
    return false;
  const double dx = x, dy = y, dz = z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  x = static_cast<float>(dx / len);
  y = static_cast<float>(dy / len);
  z = static_cast<float>(dz / len);
  return true;
}
