#pragma once
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

// Axis-aligned box. A new box is empty (contains nothing) until a point is
// added.
class VBoundingBox {
public:
  hkvVec3 m_vMin;
  hkvVec3 m_vMax;

  VBoundingBox() { setEmpty(); }
  VBoundingBox(const hkvVec3& min, const hkvVec3& max) : m_vMin(min), m_vMax(max) {}

  void setEmpty();
  bool isEmpty() const { return m_vMin.x > m_vMax.x || m_vMin.y > m_vMax.y || m_vMin.z > m_vMax.z; }

  void expandToInclude(const hkvVec3& p);
  void expandToInclude(const VBoundingBox& box);

  hkvVec3 getCenter() const { return (m_vMin + m_vMax) * 0.5f; }
  // Edge lengths; zero for an empty box.
  hkvVec3 getSize() const { return isEmpty() ? hkvVec3() : m_vMax - m_vMin; }
  bool contains(const hkvVec3& p) const;

  // The axis-aligned box around this box after it was turned by `rotation`
  // and moved by `translation`. Empty stays empty.
  VBoundingBox getTransformed(const hkvMat3& rotation, const hkvVec3& translation) const;
};
