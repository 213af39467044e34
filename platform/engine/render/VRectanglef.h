#pragma once
#include <algorithm>

#include "engine/math/hkvVec2.h"

// Axis-aligned rectangle in screen pixels: m_vMin is the top-left corner,
// m_vMax the bottom-right one.
class VRectanglef {
public:
  VRectanglef() = default;
  VRectanglef(float x0, float y0, float x1, float y1) : m_vMin(x0, y0), m_vMax(x1, y1) {}
  VRectanglef(const hkvVec2& min, const hkvVec2& max) : m_vMin(min), m_vMax(max) {}

  void Set(float x0, float y0, float x1, float y1) {
    m_vMin.set(x0, y0);
    m_vMax.set(x1, y1);
  }
  float GetSizeX() const { return m_vMax.x - m_vMin.x; }
  float GetSizeY() const { return m_vMax.y - m_vMin.y; }
  bool IsValid() const { return m_vMax.x > m_vMin.x && m_vMax.y > m_vMin.y; }
  bool IsInside(float x, float y) const {
    return x >= m_vMin.x && x < m_vMax.x && y >= m_vMin.y && y < m_vMax.y;
  }
  bool Touches(const VRectanglef& o) const {
    return m_vMin.x < o.m_vMax.x && o.m_vMin.x < m_vMax.x && m_vMin.y < o.m_vMax.y && o.m_vMin.y < m_vMax.y;
  }
  // The common part (invalid when they do not touch).
  VRectanglef GetIntersection(const VRectanglef& o) const {
    return {std::max(m_vMin.x, o.m_vMin.x), std::max(m_vMin.y, o.m_vMin.y), std::min(m_vMax.x, o.m_vMax.x),
            std::min(m_vMax.y, o.m_vMax.y)};
  }

  hkvVec2 m_vMin;
  hkvVec2 m_vMax;
};
