#pragma once
#include <memory>

#include "physics/kit/hkReferencedObject.h"
#include "physics/kit/hkVector4.h"

class btCollisionShape;

// Base of the kit's collision shapes. Bodies and phantoms hold a reference to
// their shape. A shape that could not be built from its input (for example a
// mesh without a single valid triangle) is empty: it never collides.
class hkpShape : public hkReferencedObject {
public:
  enum class Type { Sphere, Box, Capsule, Cylinder, ConvexVertices, TriangleMesh, Empty };

  // The convex radius a box or convex-vertices shape gets when none is given:
  // a thin shell around the shape's core that keeps contacts stable.
  static constexpr float DefaultConvexRadius = 0.05f;

  ~hkpShape() override;

  Type getType() const { return m_type; }
  bool isEmpty() const { return m_type == Type::Empty; }
  // Only fixed and keyframed bodies may use a triangle mesh.
  bool isConvex() const { return m_type != Type::TriangleMesh && m_type != Type::Empty; }
  // Inertia tensor diagonal of the shape with `mass` (an approximation by the
  // shape's bounding box for non-convex shapes).
  hkVector4 calculateInertia(float mass) const;

  // Inside the layer.
  btCollisionShape* getBulletShape() const { return m_shape.get(); }

protected:
  hkpShape(Type type, std::unique_ptr<btCollisionShape> shape);
  // For shapes whose Bullet shape refers to data of the derived class.
  void releaseBulletShape();
  // Turns the shape into an empty one (after a failed build).
  void setEmpty();
  // For shapes built after their input was checked.
  void setBulletShape(Type type, std::unique_ptr<btCollisionShape> shape);

private:
  Type m_type;
  std::unique_ptr<btCollisionShape> m_shape;
};
