/*
 * Sets the shared world scale, refusing NaN, infinite, zero or negative values with a warning that
 * keeps the old scale.
 */
#include "physics/binding/vHavokConversionUtils.h"

#include <cmath>

#include "engine/Vision.h"

void vHavokConversionUtils::SetHavok2VisionScale(float scale) {
  if (!(std::isfinite(scale) && scale > 0.0f)) {
    Vision::Error.Warning("Physics: a world scale of %g is refused; it stays %g", scale, s_havokToVision);
    return;
  }
  s_havokToVision = scale;
}

hkQuaternion vHavokConversionUtils::VisMatToHkQuat(const hkvMat3& m) {
  hkvQuat q;
  q.setFromMat3(m);
  return VisQuatToHkQuat(q);
}
