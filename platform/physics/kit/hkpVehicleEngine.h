#pragma once

// The engine: its torque (N m) at full throttle follows a curve over the
// revolutions, m_torqueFactorAtMinRPM x m_maxTorque at the minimum, the whole
// torque at the optimum and m_torqueFactorAtMaxRPM x m_maxTorque at the
// maximum, nothing above. It always loses resistance x m_maxTorque, with the
// resistance factor running through its three points the same way (engine
// braking when the throttle is off).
struct hkpVehicleEngine {
  float m_maxTorque = 500.0f;
  float m_minRPM = 1000.0f;
  float m_optRPM = 5500.0f;
  float m_maxRPM = 7500.0f;
  float m_torqueFactorAtMinRPM = 0.8f;
  float m_torqueFactorAtMaxRPM = 0.8f;
  float m_resistanceFactorAtMinRPM = 0.05f;
  float m_resistanceFactorAtOptRPM = 0.1f;
  float m_resistanceFactorAtMaxRPM = 0.3f;

  // The driving torque at the given revolutions and throttle 0..1.
  float driveTorque(float rpm, float throttle) const;
  // The resistance at the given revolutions (0 or more); it works against
  // the way the engine turns.
  float resistanceTorque(float rpm) const;
};
