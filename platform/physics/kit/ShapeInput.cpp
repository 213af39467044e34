/*
 * Range checks on the numbers that shapes are built from. Each returns true when the value fits,
 * and otherwise logs a warning naming the value and returns false.
 */
#include "physics/kit/ShapeInput.h"

#include <cmath>

#include "engine/Vision.h"

namespace ShapeInput {

// Both conditions must hold, so a NaN, which fails every comparison, is reported rather than
// accepted.
bool positive(float value, const char* what) {
  if (value >= MinSize && value <= MaxSize)
    return true;
  Vision::Error.Warning("Physics: %s must lie between %g and %g (got %g); the shape is left empty", what,
                        MinSize, MaxSize, value);
  return false;
}

bool notNegative(float value, const char* what) {
  if (value >= 0.0f && value <= MaxSize)
    return true;
  Vision::Error.Warning("Physics: %s must lie between 0 and %g (got %g); the shape is left empty", what,
                        MaxSize, value);
  return false;
}

bool finite(const hkVector4& v, const char* what) {
  if (v.isOk3() && std::fabs(v.x) <= MaxSize && std::fabs(v.y) <= MaxSize && std::fabs(v.z) <= MaxSize)
    return true;
  Vision::Error.Warning("Physics: %s is not a point within +-%g; the shape is left empty", what, MaxSize);
  return false;
}

} // namespace ShapeInput
