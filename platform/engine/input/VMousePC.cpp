/*
 * Defines the global mouse and accepts only finite, non-negative sensitivities.
 */
#include "engine/input/VMousePC.h"

#include <cmath>

namespace Vision {
VMousePC Mouse;
}

void VMousePC::SetSensitivity(float sensitivity) {
  if (std::isfinite(sensitivity) && sensitivity >= 0.0f)
    m_sensitivity = sensitivity;
}
