/*
 * Decides which pairs of Bullet objects, and which queries, may collide. Each object's kit filter
 * information is read from its second user index and passed to the group filter.
 */
#include "physics/kit/BulletOverlapFilter.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace {

hkUint32 filterInfo(const btCollisionObject* o) {
  // The filter information is kept in user index 2 as an int; the cast back to unsigned keeps the
  // same bits.
  return static_cast<hkUint32>(o->getUserIndex2());
}

} // namespace

bool BulletOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                  btBroadphaseProxy* proxy1) const {
  const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  // If both objects are asleep no pair is made, even when the filter would allow one.
  if (!a->isActive() && !b->isActive())
    return false;
  return bodiesCollide(a, b);
}

bool BulletOverlapFilter::bodiesCollide(const btCollisionObject* a, const btCollisionObject* b) const {
  // Two static objects or two kinematic objects never pair, but a kinematic object and a static
  // one go on to the filter.
  if (a->isStaticObject() && b->isStaticObject())
    return false;
  if (a->isKinematicObject() && b->isKinematicObject())
    return false;
  return m_filter.isCollisionEnabled(filterInfo(a), filterInfo(b));
}

bool BulletOverlapFilter::queryCollides(hkUint32 queryFilterInfo, const btCollisionObject* object) const {
  return m_filter.isCollisionEnabled(queryFilterInfo, filterInfo(object));
}
