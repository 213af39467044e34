#pragma once
// The layer's one collision test for pairs of Bullet objects (inside the
// layer only): the broad phase of the world, the trigger volumes, the
// phantoms and the ray casts all decide with it.
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include "physics/kit/hkpGroupFilter.h"

class btCollisionObject;

class BulletOverlapFilter : public btOverlapFilterCallback {
public:
  explicit BulletOverlapFilter(const hkpGroupFilter& filter) : m_filter(filter) {}

  // bodiesCollide, and no pair for two bodies that are both asleep when they
  // meet (activating a body checks its pairs again).
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

  // Two bodies: the filter, and never two fixed or two keyframed bodies (a
  // keyframed body and a fixed one do pair, so their contacts are reported).
  bool bodiesCollide(const btCollisionObject* a, const btCollisionObject* b) const;
  // A query (phantom or ray) with the given filter information and an object.
  bool queryCollides(hkUint32 queryFilterInfo, const btCollisionObject* object) const;

private:
  const hkpGroupFilter& m_filter;
};
