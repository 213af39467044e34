#pragma once
#include "engine/math/hkvVec3.h"

// The velocity the moving sounds hand the sound system for the doppler
// shift: the owner's movement since the previous update over the frame time,
// at most 250 km/h. It starts from the origin, so the first update after a
// start usually reports the cap.
struct VantelSoundVelocity {
  static constexpr float MAX_SPEED = 69.44444f; // 250 km/h in m/s
  static constexpr float MAX_SPEED_SQUARED = 4822.5313f;

  hkvVec3 previous = hkvVec3(0.0f, 0.0f, 0.0f);
  hkvVec3 velocity = hkvVec3(0.0f, 0.0f, 0.0f);

  // A frame without time keeps the last velocity.
  const hkvVec3& update(const hkvVec3& position, float dt) {
    if (dt > 0.0f) {
      velocity = (position - previous) / dt;
      if (velocity.getLengthSquared() > MAX_SPEED_SQUARED)
        velocity *= MAX_SPEED / velocity.getLength();
    }
    previous = position;
    return velocity;
  }
};
