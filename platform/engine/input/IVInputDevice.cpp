/*
 * Maps a control's 0..1 value through a dead zone.
 */
#include "engine/input/IVInputDevice.h"

#include <cmath>

float IVInputDevice::applyDeadZone(float value, float deadZone) {
  // Negative values and NaN read 0.
  if (!(value > 0.0f))
    return 0.0f;
  if (value > 1.0f)
    value = 1.0f;
  if (!(deadZone > 0.0f))
    return value;
  if (deadZone >= 1.0f || value <= deadZone)
    return 0.0f;
  // For example, 0.6 with a dead zone of 0.2 gives 0.4 / 0.8 = 0.5.
  return (value - deadZone) / (1.0f - deadZone);
}
