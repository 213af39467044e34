#pragma once

// Damps the chassis's spin: by m_normalSpinDamping per second, or by
// m_collisionSpinDamping while it spins faster than m_collisionThreshold
// (rad/s), as after a crash.
struct hkpVehicleVelocityDamper {
  float m_normalSpinDamping = 0.0f;
  float m_collisionSpinDamping = 4.0f;
  float m_collisionThreshold = 1.0f;
};
