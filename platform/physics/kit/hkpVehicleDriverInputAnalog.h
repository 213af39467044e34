#pragma once

// What the driver does, as the game hands it over every step: steering x
// (-1 left .. 1 right) and pedal y (-1 full throttle .. 1 full brake), plus
// the handbrake and reverse buttons.
struct hkpVehicleDriverInputAnalogStatus {
  float m_positionX = 0.0f;
  float m_positionY = 0.0f;
  bool m_handbrakeButtonPressed = false;
  bool m_reverseButtonPressed = false;
};

// Turns the analog status into steering, throttle and brake. Steering follows
// a curve of two slopes: m_initialSlope up to m_slopeChangePointX, then
// steeper up to full lock at 1. Values within the dead zone count as 0.
//
// Reversing: while the reverse button is held and the vehicle rolls forward
// slower than m_reverseStartSpeed (or stands), it drives backwards with full
// throttle; it keeps reversing until the button is released. With
// m_autoReverse a held brake at that speed reverses too.
struct hkpVehicleDriverInputAnalog {
  float m_slopeChangePointX = 0.8f;
  float m_initialSlope = 0.7f;
  float m_deadZone = 0.0f;
  bool m_autoReverse = false;
  float m_reverseStartSpeed = 11.0f; // m/s forward

  // Steering -1..1 after the dead zone and the curve.
  float steeringCurve(float x) const;
  // A pedal value past the dead zone, 0..1.
  float pedal(float value) const;
};
