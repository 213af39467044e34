#pragma once
#include "physics/kit/hkVector4.h"

// A point of contact between two bodies: where it is, the normal that
// separates them and their distance along it (negative while they overlap).
class hkContactPoint {
public:
  hkContactPoint() = default;
  hkContactPoint(const hkVector4& position, const hkVector4& separatingNormal, float distance)
      : m_position(position), m_separatingNormal(separatingNormal), m_distance(distance) {}

  const hkVector4& getPosition() const { return m_position; }
  const hkVector4& getNormal() const { return m_separatingNormal; }
  float getDistance() const { return m_distance; }

  hkVector4 m_position;
  hkVector4 m_separatingNormal;
  float m_distance = 0.0f;
};
