/*
 * Wraps a Bullet collision object that carries the phantom's shape but takes no contact response,
 * so bodies are never pushed by it. The constructor sets the pose through setTransform, which
 * ignores a non-finite translation and normalizes the rotation. Queries go to the phantom's world
 * and do nothing outside a world or without a shape.
 */
#include "physics/kit/hkpShapePhantom.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include "engine/Vision.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpWorld.h"

hkpShapePhantom::hkpShapePhantom(const hkpShape* shape, const hkTransform& transform, hkUint32 filterInfo)
    : hkpPhantom(shape, filterInfo) {
  m_object = std::make_unique<btCollisionObject>();
  if (!shape) {
    Vision::Error.Warning("Physics: a phantom was created without a shape; it finds nothing");
  } else {
    m_object->setCollisionShape(shape->getBulletShape());
  }
  m_object->setCollisionFlags(m_object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  setBulletObject(m_object.get());
  setTransform(transform);
}

hkpShapePhantom::~hkpShapePhantom() = default;

hkTransform hkpShapePhantom::getTransform() const {
  return BulletConversion::fromBullet(m_object->getWorldTransform());
}

void hkpShapePhantom::setTransform(const hkTransform& transform) {
  // Only the translation is checked. A rejected pose leaves the previous one in place, which in
  // the constructor is the object's default.
  if (!transform.getTranslation().isOk3()) {
    Vision::Error.Warning("Physics: a phantom position that is not finite is ignored");
    return;
  }
  hkQuaternion q = transform.getRotation();
  q.normalize();
  m_object->setWorldTransform(
      btTransform(BulletConversion::toBullet(q), BulletConversion::toBullet(transform.getTranslation())));
}

void hkpShapePhantom::setPosition(const hkVector4& position) {
  // Keeps the current rotation and moves only the origin.
  setTransform(hkTransform(getTransform().getRotation(), position));
}

void hkpShapePhantom::getPenetrations(hkpCdBodyPairCollector& collector) const {
  if (getWorld() && getShape())
    getWorld()->queryPenetrations(*this, collector);
}

void hkpShapePhantom::getClosestPoints(hkpCdPointCollector& collector) const {
  if (getWorld() && getShape())
    getWorld()->queryClosestPoints(*this, collector);
}

hkpPhantom* hkpGetPhantom(const hkpCollidable* collidable) {
  // Returns null for a null collidable or one not owned by a phantom, so the cast applies only to
  // phantom owners.
  if (!collidable || collidable->getOwnerType() != hkpCollidable::OwnerType::Phantom)
    return nullptr;
  return static_cast<hkpPhantom*>(collidable->getOwner());
}
