#pragma once
#include "physics/kit/hkContactPoint.h"

class hkpRigidBody;

// A new contact point between two bodies, told to the contact listeners of
// each of them. The normal points from body B (m_bodies[1]) towards body A
// (m_bodies[0]); the separating velocity is the velocity of A relative to B
// at the point along that normal, so it is negative while they approach.
class hkpContactPointEvent {
public:
  enum Source { SOURCE_A = 0, SOURCE_B = 1 };

  // Which body's listener is being called.
  Source m_source = SOURCE_A;
  hkpRigidBody* m_bodies[2] = {nullptr, nullptr};
  hkContactPoint* m_contactPoint = nullptr;
  // Computed before the contact is solved; always set by the world.
  float* m_separatingVelocity = nullptr;

  hkpRigidBody* getBody(int index) const { return m_bodies[index]; }
  // The separating velocity from the two bodies' present motion.
  float getSeparatingVelocity() const;
};
