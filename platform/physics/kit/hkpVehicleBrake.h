#pragma once
#include <vector>

// Brakes: a wheel brakes with pedal x m_maxBreakingTorque (N m). A pedal held
// at m_minPedalInputToBlock or more for m_wheelsMinTimeToBlock seconds blocks
// the wheel (it stops turning and slides); the handbrake blocks the wheels
// connected to it at once.
struct hkpVehicleBrake {
  struct WheelBrake {
    float m_maxBreakingTorque = 1500.0f;
    float m_minPedalInputToBlock = 0.9f;
    bool m_isConnectedToHandbrake = false;
  };
  std::vector<WheelBrake> m_wheelBrakingProperties;
  float m_wheelsMinTimeToBlock = 0.25f; // s
};
