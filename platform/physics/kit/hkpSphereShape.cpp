/*
 * Builds a Bullet sphere only for a radius that ShapeInput accepts as positive; otherwise the base
 * makes the shape empty.
 */
#include "physics/kit/hkpSphereShape.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "physics/kit/ShapeInput.h"

hkpSphereShape::hkpSphereShape(float radius)
    : hkpShape(Type::Sphere, ShapeInput::positive(radius, "sphere radius")
                                 ? std::make_unique<btSphereShape>(radius)
                                 : nullptr),
      m_radius(radius) {}
