/*
 * Records only the root collidable of each side, in the order the pairs arrive.
 */
#include "physics/kit/hkpAllCdBodyPairCollector.h"

#include "physics/kit/hkpCdBody.h"

void hkpAllCdBodyPairCollector::addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) {
  m_hits.push_back({bodyA.getRootCollidable(), bodyB.getRootCollidable()});
}
