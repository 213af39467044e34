#pragma once
#include <vector>

#include "physics/kit/hkVector4.h"

// The vehicle's frame and its wheels' physical values (see hkpVehicleInstance
// for the units).
struct hkpVehicleData {
  struct WheelParameters {
    int m_axle = 0;              // wheels of one axle share their friction (m_frictionEqualizer)
    float m_radius = 0.4f;       // m
    float m_width = 0.2f;        // m (kept for the display and tyre marks)
    float m_mass = 10.0f;        // kg: the wheel's spin inertia is m r^2 / 2
    float m_viscosityFriction = 0.0f; // extra friction per m/s of sliding
    float m_friction = 1.5f;     // friction coefficient of the tyre
    float m_maxFriction = 3.0f;  // friction cannot grow above this by sliding
    float m_slipAngle = 0.0f;    // kept
    float m_forceFeedbackMultiplier = 0.1f; // kept
    float m_maxContactBodyAcceleration = 2.0f; // m/s^2 a wheel may give the body it stands on
  };

  // Direction of gravity (unit length); the vehicle is "up" against it.
  hkVector4 m_gravity{0.0f, 0.0f, -1.0f};
  // The chassis's axes in its own frame: up, forward (the driving direction)
  // and right.
  hkVector4 m_chassisUp{0.0f, 0.0f, 1.0f};
  hkVector4 m_chassisForward{1.0f, 0.0f, 0.0f};
  hkVector4 m_chassisRight{0.0f, -1.0f, 0.0f};
  // 0: every wheel's friction follows its own load; 1: the wheels of an axle
  // share the axle's average load.
  float m_frictionEqualizer = 0.5f;
  // Pitch torque on the chassis from the drive torque (0: none).
  float m_extraTorqueFactor = 0.0f;
  // Cosine of the steepest ground the suspension pushes against along the
  // ground's normal; steeper contact normals are tilted up to this angle, so
  // that walls do not throw the vehicle sideways.
  float m_normalClippingAngleCos = 0.1f;
  int m_numWheels = 0;
  std::vector<WheelParameters> m_wheelParams;
};
