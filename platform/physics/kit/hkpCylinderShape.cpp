/*
 * Builds a cylinder along any axis by placing a Bullet z-axis cylinder, turned onto that axis, at
 * the midpoint of the two vertices inside a one-child compound. The compound does not own the
 * cylinder, so the destructor deletes it by hand after releasing the compound.
 */
#include "physics/kit/hkpCylinderShape.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>

#include <algorithm>

#include "physics/kit/BulletConversion.h"
#include "physics/kit/ShapeInput.h"

namespace {

std::unique_ptr<btCollisionShape> makeCylinder(const hkVector4& a, const hkVector4& b, float r) {
  if (!ShapeInput::finite(a, "cylinder vertex A") || !ShapeInput::finite(b, "cylinder vertex B") ||
      !ShapeInput::positive(r, "cylinder radius") ||
      !ShapeInput::positive((b - a).length3(), "cylinder length (distance of its vertices)"))
    return nullptr;
  const btVector3 from = BulletConversion::toBullet(a), to = BulletConversion::toBullet(b);
  const btVector3 axis = (to - from).normalized();
  const float halfLength = (to - from).length() * 0.5f;
  // Bullet's cylinder runs along its local z axis about its centre; the
  // compound places it between the two vertices.
  auto cylinder = std::make_unique<btCylinderShapeZ>(btVector3(r, r, halfLength));
  // The margin is at most 0.04 and at most a quarter of the smaller of radius and half length. For
  // example, radius 0.1 and half length 1 give a margin of 0.025.
  cylinder->setMargin(std::min(0.04f, 0.25f * std::min(r, halfLength)));
  btQuaternion turn(0, 0, 0, 1);
  const btVector3 z(0, 0, 1);
  // The turn that takes z onto the axis is about z × axis, by the angle between z and the axis.
  const btVector3 c = z.cross(axis);
  // When the axis is parallel to z, the cross product vanishes. An axis along +z keeps the
  // identity turn, and one along -z gets a half turn about x.
  if (c.length2() > 1.0e-12f)
    turn = btQuaternion(c.normalized(), btAcos(btClamped(z.dot(axis), btScalar(-1), btScalar(1))));
  else if (axis.z() < 0)
    turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
  auto compound = std::make_unique<btCompoundShape>(false, 1);
  compound->addChildShape(btTransform(turn, (from + to) * 0.5f), cylinder.release());
  return compound;
}

} // namespace

hkpCylinderShape::hkpCylinderShape(const hkVector4& vertexA, const hkVector4& vertexB, float radius)
    : hkpShape(Type::Cylinder, makeCylinder(vertexA, vertexB, radius)), m_vertexA(vertexA),
      m_vertexB(vertexB), m_radius(radius) {}

hkpCylinderShape::~hkpCylinderShape() {
  // The compound does not own its child.
  if (getType() == Type::Cylinder) {
    auto* compound = static_cast<btCompoundShape*>(getBulletShape());
    // The child pointer is read before the compound is released. A compound without children
    // yields null, and deleting null does nothing.
    btCollisionShape* child = compound->getNumChildShapes() > 0 ? compound->getChildShape(0) : nullptr;
    releaseBulletShape();
    delete child;
  }
}
