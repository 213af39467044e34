/*
 * Keeps a world object tied to its shape and its Bullet object: the shape is referenced from
 * construction to destruction, and the filter info is copied into the Bullet object's second user
 * index, with later changes passed on to it.
 */
#include "physics/kit/hkpWorldObject.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpWorld.h"

hkpWorldObject::hkpWorldObject(const hkpShape* shape, hkpCollidable::OwnerType type, hkUint32 filterInfo)
    : m_collidable(this, type, shape), m_filterInfo(filterInfo) {
  if (shape)
    shape->addReference();
}

hkpWorldObject::~hkpWorldObject() {
  if (getShape())
    getShape()->removeReference();
}

void hkpWorldObject::setBulletObject(btCollisionObject* object) {
  m_bulletObject = object;
  object->setUserPointer(this);
  object->setUserIndex2(static_cast<int>(m_filterInfo));
}

void hkpWorldObject::setCollisionFilterInfo(hkUint32 info) {
  m_filterInfo = info;
  if (!m_bulletObject)
    return;
  m_bulletObject->setUserIndex2(static_cast<int>(info));
  // Only an object already in a world has its filtering redone there.
  if (m_world)
    m_world->updateCollisionFilterOnWorldObject(this);
}

hkUint32 hkpCollidable::getCollisionFilterInfo() const {
  return m_owner->getCollisionFilterInfo();
}
