/*
 * Keeps a kit shape's type beside the Bullet shape it owns, and turns the shape into an empty one
 * when it is built or set with a null Bullet shape. It also gives an inertia diagonal for a mass.
 */
#include "physics/kit/hkpShape.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "physics/kit/BulletConversion.h"

hkpShape::hkpShape(Type type, std::unique_ptr<btCollisionShape> shape)
    : m_type(type), m_shape(std::move(shape)) {
  if (!m_shape)
    setEmpty();
}

hkpShape::~hkpShape() = default;

void hkpShape::releaseBulletShape() {
  m_shape.reset();
}

void hkpShape::setBulletShape(Type type, std::unique_ptr<btCollisionShape> shape) {
  m_type = type;
  m_shape = std::move(shape);
  if (!m_shape)
    setEmpty();
}

void hkpShape::setEmpty() {
  m_type = Type::Empty;
  m_shape = std::make_unique<btEmptyShape>();
}

hkVector4 hkpShape::calculateInertia(float mass) const {
  btVector3 inertia(0, 0, 0);
  // Convex shapes ask Bullet; an empty shape keeps zero inertia.
  if (isConvex()) {
    m_shape->calculateLocalInertia(mass, inertia);
  } else if (m_type == Type::TriangleMesh) {
    // Solid box of the bounding box.
    btVector3 lo, hi;
    m_shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    // Solid box over the bounding extents: mass 12 with extents 1, 2, 3 gives 13, 10, 5.
    inertia.setValue(mass / 12.0f * (e.y() * e.y() + e.z() * e.z()),
                     mass / 12.0f * (e.x() * e.x() + e.z() * e.z()),
                     mass / 12.0f * (e.x() * e.x() + e.y() * e.y()));
  }
  return BulletConversion::fromBullet(inertia);
}
