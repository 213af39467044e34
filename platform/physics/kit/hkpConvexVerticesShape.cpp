/*
 * Builds the Bullet convex hull behind a convex vertices shape. A negative or non-finite radius,
 * an empty vertex list or any non-finite vertex leaves the shape with a null Bullet shape.
 */
#include "physics/kit/hkpConvexVerticesShape.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/Vision.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/ShapeInput.h"

namespace {

std::unique_ptr<btCollisionShape> makeHull(const std::vector<hkVector4>& vertices, float r) {
  if (!ShapeInput::notNegative(r, "convex radius"))
    return nullptr;
  if (vertices.empty()) {
    Vision::Error.Warning("Physics: a convex shape needs at least one vertex; the shape is left empty");
    return nullptr;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const hkVector4& v : vertices) {
    if (!ShapeInput::finite(v, "convex shape vertex"))
      return nullptr;
    hull->addPoint(BulletConversion::toBullet(v), false);
  }
  // The points were added with bounds recalculation turned off, so the bounds are recalculated
  // once after the last point.
  hull->recalcLocalAabb();
  // This drops the points that do not lie on the hull.
  hull->optimizeConvexHull();
  hull->setMargin(r);
  return hull;
}

} // namespace

hkpConvexVerticesShape::hkpConvexVerticesShape(const std::vector<hkVector4>& vertices, float convexRadius)
    : hkpShape(Type::ConvexVertices, makeHull(vertices, convexRadius)), m_radius(convexRadius) {}
