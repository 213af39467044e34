#pragma once
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"

class hkpRigidBody;

// Sets a body at a place and rotation, without motion, under the physics
// module's write lock (the world may step on worker threads).
void holdBodyStill(hkpRigidBody* body, const hkVector4& position, const hkQuaternion& rotation);

// Keeps one body from falling without end: once it is below the level's
// death height it stops where it was first seen below it, and stays there
// until it is above the death height again (put back) or goes. A body below
// the death height is out of the level either way; falling on would only
// take it ever further from where it is put back.
class DeathHeightStop {
public:
  // One physics step of the body against the death height; whether it is
  // held.
  bool step(hkpRigidBody* body, float deathHeight);
  bool isHolding() const { return m_holding; }

private:
  bool m_holding = false;
  hkVector4 m_position;
  hkQuaternion m_rotation;
};
