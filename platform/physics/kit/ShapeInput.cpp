#include "physics/kit/ShapeInput.h"

#include <cmath>

#include "engine/Vision.h"

namespace ShapeInput {

bool positive(float value, const char* what) {
  if (std::isfinite(value) && value > 0.0f)
    return true;
  Vision::Error.Warning("Physics: %s must be a positive number (got %g); the shape is left empty", what, value);
  return false;
}

bool notNegative(float value, const char* what) {
  if (std::isfinite(value) && value >= 0.0f)
    return true;
  Vision::Error.Warning("Physics: %s must not be negative (got %g); the shape is left empty", what, value);
  return false;
}

bool finite(const hkVector4& v, const char* what) {
  if (v.isOk3())
    return true;
  Vision::Error.Warning("Physics: %s is not a finite vector; the shape is left empty", what);
  return false;
}

} // namespace ShapeInput
