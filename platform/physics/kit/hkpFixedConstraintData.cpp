/*
 * Holds the two constraint frames and builds a Bullet fixed constraint from them each time
 * createBulletConstraint is called. Later frame changes reach Bullet only through a new call.
 */
#include "physics/kit/hkpFixedConstraintData.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include "physics/kit/BulletConversion.h"

void hkpFixedConstraintData::setInBodySpace(const hkTransform& frameA, const hkTransform& frameB) {
  m_frameA = frameA;
  m_frameB = frameB;
}

void hkpFixedConstraintData::setInWorldSpace(const hkTransform& bodyATransform,
                                             const hkTransform& bodyBTransform,
                                             const hkTransform& worldFrame) {
  // Each frame is the world frame seen from its body, inverse(body) * world. Both frames then
  // coincide in world space at the bodies' present poses, so the constraint starts satisfied.
  m_frameA = bodyATransform.getInverse() * worldFrame;
  m_frameB = bodyBTransform.getInverse() * worldFrame;
}

std::unique_ptr<btTypedConstraint> hkpFixedConstraintData::createBulletConstraint(btRigidBody& bodyA,
                                                                                  btRigidBody& bodyB) const {
  return std::make_unique<btFixedConstraint>(bodyA, bodyB, BulletConversion::toBullet(m_frameA),
                                             BulletConversion::toBullet(m_frameB));
}
