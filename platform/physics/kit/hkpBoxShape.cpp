/*
 * Builds the Bullet box behind a rounded box shape. A failed input check gives hkpShape a null
 * Bullet shape, and hkpShape still keeps the given extents and radius.
 */
#include "physics/kit/hkpBoxShape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "physics/kit/ShapeInput.h"

namespace {

std::unique_ptr<btCollisionShape> makeBox(const hkVector4& h, float r) {
  if (!ShapeInput::positive(h.x, "box half extent x") || !ShapeInput::positive(h.y, "box half extent y") ||
      !ShapeInput::positive(h.z, "box half extent z") || !ShapeInput::notNegative(r, "box convex radius"))
    return nullptr;
  // Bullet's margin lies inside the extents it is given.
  auto box = std::make_unique<btBoxShape>(btVector3(h.x + r, h.y + r, h.z + r));
  // For example, half extents (1, 2, 3) and radius 0.05 give Bullet extents (1.05, 2.05, 3.05)
  // with a margin of 0.05, so the rounded surface lies 0.05 outside the half extents.
  box->setMargin(r);
  return box;
}

} // namespace

hkpBoxShape::hkpBoxShape(const hkVector4& halfExtents, float convexRadius)
    : hkpShape(Type::Box, makeBox(halfExtents, convexRadius)), m_halfExtents(halfExtents),
      m_radius(convexRadius) {}
