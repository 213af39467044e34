#pragma once
#include <vector>

// Gears between engine and wheels. Wheel torque = engine torque x gear ratio
// x m_primaryTransmissionRatio x the wheel's share (m_wheelsTorqueRatio,
// summing to 1 over the driven wheels); the engine turns that many times
// faster than the driven wheels. The automatic box shifts up above
// m_upshiftRPM and down below m_downshiftRPM, each after m_clutchDelayTime
// without drive.
struct hkpVehicleTransmission {
  std::vector<float> m_gearsRatio{2.0f, 1.5f, 1.0f, 0.75f};
  float m_downshiftRPM = 3500.0f;
  float m_upshiftRPM = 6500.0f;
  float m_clutchDelayTime = 0.0f; // s
  float m_reverseGearRatio = 1.5f;
  float m_primaryTransmissionRatio = 1.0f;
  std::vector<float> m_wheelsTorqueRatio;

  // The primary ratio with which the engine reaches maxRPM in the top gear
  // at TopSpeedHeadroom x the top speed (km/h), on wheels of the radius (m).
  static constexpr float TopSpeedHeadroom = 1.605f;
  static float calculatePrimaryTransmissionRatio(float topSpeedKmh, float wheelRadius, float maxRPM,
                                                 float topGearRatio);
};
