#pragma once
#include "physics/kit/hkpShape.h"

// A box about the body's origin. The convex radius rounds it: its surface lies
// that far outside the half extents.
class hkpBoxShape : public hkpShape {
public:
  explicit hkpBoxShape(const hkVector4& halfExtents, float convexRadius = DefaultConvexRadius);
  const hkVector4& getHalfExtents() const { return m_halfExtents; }
  float getRadius() const { return m_radius; }

private:
  hkVector4 m_halfExtents;
  float m_radius;
};
