#include "engine/math/hkvVec2.h"

#include <cmath>

// Lengths are summed in double so that large components do not overflow
// and small ones do not vanish before the square root.

float hkvVec2::getLength() const {
  const double dx = x, dy = y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool hkvVec2::normalize() {
  if (!isFinite() || isZero(hkvMath::normalizeEpsilon))
    return false;
  const double dx = x, dy = y;
  const double len = std::sqrt(dx * dx + dy * dy);
  x = static_cast<float>(dx / len);
  y = static_cast<float>(dy / len);
  return true;
}
