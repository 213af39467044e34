#pragma once
#include <vector>

#include "physics/kit/hkpShape.h"

// The convex hull of a set of points (body space), rounded by the convex
// radius.
class hkpConvexVerticesShape : public hkpShape {
public:
  explicit hkpConvexVerticesShape(const std::vector<hkVector4>& vertices,
                                  float convexRadius = DefaultConvexRadius);
  float getRadius() const { return m_radius; }

private:
  float m_radius;
};
