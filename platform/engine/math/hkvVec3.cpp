#include "engine/math/hkvVec3.h"
#include "engine/math/hkvVec3Normalize.h"

#include <cmath>

// Lengths are summed in double so that large components do not overflow
// and small ones do not vanish before the square root.

float hkvVec3::getLength() const {
  const double dx = x, dy = y, dz = z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool hkvVec3::normalize() {
  return hkvVec3Normalize(*this);
}
