#pragma once
#include "physics/kit/hkpShape.h"

// A solid cylinder of `radius` whose axis runs from vertexA to vertexB (body
// space).
class hkpCylinderShape : public hkpShape {
public:
  hkpCylinderShape(const hkVector4& vertexA, const hkVector4& vertexB, float radius);
  ~hkpCylinderShape() override;
  const hkVector4& getVertexA() const { return m_vertexA; }
  const hkVector4& getVertexB() const { return m_vertexB; }
  float getRadius() const { return m_radius; }

private:
  hkVector4 m_vertexA;
  hkVector4 m_vertexB;
  float m_radius;
};
