#pragma once
#include "physics/kit/hkpShape.h"

// A sphere about the body's origin.
class hkpSphereShape : public hkpShape {
public:
  explicit hkpSphereShape(float radius);
  float getRadius() const { return m_radius; }

private:
  float m_radius;
};
