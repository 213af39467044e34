/*
 * Computes the separating velocity from the bodies' present point velocities at the contact, or 0
 * when the point or a body is missing.
 */
#include "physics/kit/hkpContactPointEvent.h"

#include "physics/kit/hkpRigidBody.h"

float hkpContactPointEvent::getSeparatingVelocity() const {
  if (!m_contactPoint || !m_bodies[0] || !m_bodies[1])
    return 0.0f;
  const hkVector4& p = m_contactPoint->getPosition();
  const hkVector4 relative = m_bodies[0]->getPointVelocity(p) - m_bodies[1]->getPointVelocity(p);
  return relative.dot3(m_contactPoint->getNormal());
}
