#pragma once
#include <cmath>

#include "engine/math/hkvVec3.h"

// hkvVec3::normalize, inline for the engine's inner loops (skinning): the
// member calls this same function, so both give the same result to the bit;
// the member is a call through the shared library that the compiler does not
// inline. The length is summed in double so that large components do not
// overflow and small ones do not vanish before the square root.
inline bool hkvVec3Normalize(hkvVec3& v) {
  if (!v.isFinite() || v.isZero(hkvMath::normalizeEpsilon))
    return false;
  const double dx = v.x, dy = v.y, dz = v.z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  v.x = static_cast<float>(dx / len);
  v.y = static_cast<float>(dy / len);
  v.z = static_cast<float>(dz / len);
  return true;
}
