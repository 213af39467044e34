#pragma once
#include "physics/kit/hkVector4.h"

// Air: drag 0.5 rho Cd A v^2 against the motion, lift 0.5 rho Cl A v^2 along
// the chassis's up axis (negative: downforce), and an extra gravity (m/s^2,
// world frame) that keeps fast vehicles on the ground.
struct hkpVehicleAerodynamics {
  float m_airDensity = 1.3f;       // kg/m^3
  float m_frontalArea = 1.0f;      // m^2
  float m_dragCoefficient = 0.7f;
  float m_liftCoefficient = -0.3f;
  hkVector4 m_extraGravity{0.0f, 0.0f, -5.0f};
};
