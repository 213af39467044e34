#include "physics/kit/hkpCapsuleShape.h"

#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>

#include "physics/kit/BulletConversion.h"
#include "physics/kit/ShapeInput.h"

namespace {

// Smallest radius Bullet is given, so that a capsule of radius 0 (a segment)
// still has a surface.
constexpr float MinRadius = 1.0e-3f;

std::unique_ptr<btCollisionShape> makeCapsule(const hkVector4& a, const hkVector4& b, float r) {
  if (!ShapeInput::finite(a, "capsule vertex A") || !ShapeInput::finite(b, "capsule vertex B") ||
      !ShapeInput::notNegative(r, "capsule radius"))
    return nullptr;
  // The hull of two spheres is the capsule between any two points.
  const btVector3 centres[2] = {BulletConversion::toBullet(a), BulletConversion::toBullet(b)};
  const btScalar radii[2] = {std::max(r, MinRadius), std::max(r, MinRadius)};
  return std::make_unique<btMultiSphereShape>(centres, radii, 2);
}

} // namespace

hkpCapsuleShape::hkpCapsuleShape(const hkVector4& vertexA, const hkVector4& vertexB, float radius)
    : hkpShape(Type::Capsule, makeCapsule(vertexA, vertexB, radius)), m_vertexA(vertexA), m_vertexB(vertexB),
      m_radius(radius) {}
