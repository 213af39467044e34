#pragma once
#include <vector>

// Which wheels steer and how far. Up to m_maxSpeedFullSteeringAngle the
// steering wheels turn by up to m_maxSteeringAngle; faster, the angle falls
// with 1 / speed (half the angle at twice that speed).
struct hkpVehicleSteering {
  float m_maxSteeringAngle = 0.5f;          // radians
  float m_maxSpeedFullSteeringAngle = 20.0f; // m/s
  std::vector<bool> m_doesWheelSteer;

  // Steering angle (radians, positive to the right) for an input of -1..1
  // at a forward speed (m/s).
  float steeringAngle(float input, float speed) const;
};
