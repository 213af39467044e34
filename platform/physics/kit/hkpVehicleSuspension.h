#pragma once
#include <vector>

#include "physics/kit/hkVector4.h"

// Spring and damper of every wheel. Strength and damping are per kilogram of
// chassis mass, so one set of values suits light and heavy vehicles alike: a
// wheel pushes with chassisMass * (m_strength * compression - damping *
// compression speed), damping being m_dampingCompression while the spring
// shortens and m_dampingRelaxation while it lengthens.
struct hkpVehicleSuspension {
  struct WheelSuspension {
    hkVector4 m_hardpoint;                   // chassis frame: top of the spring
    hkVector4 m_direction{0.0f, 0.0f, -1.0f}; // chassis frame: from the hardpoint to the wheel
    float m_length = 0.35f;                  // m: spring length at rest (fully extended)
    float m_strength = 50.0f;                // 1/s^2 (N/m per kg of chassis)
    float m_dampingCompression = 3.0f;       // 1/s (N s/m per kg of chassis)
    float m_dampingRelaxation = 3.0f;
  };
  std::vector<WheelSuspension> m_wheelParams;
};
