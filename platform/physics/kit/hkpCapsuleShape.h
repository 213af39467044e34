#pragma once
#include "physics/kit/hkpShape.h"

// All points within `radius` of the segment from vertexA to vertexB (body
// space).
class hkpCapsuleShape : public hkpShape {
public:
  hkpCapsuleShape(const hkVector4& vertexA, const hkVector4& vertexB, float radius);
  const hkVector4& getVertexA() const { return m_vertexA; }
  const hkVector4& getVertexB() const { return m_vertexB; }
  float getRadius() const { return m_radius; }

private:
  hkVector4 m_vertexA;
  hkVector4 m_vertexB;
  float m_radius;
};
