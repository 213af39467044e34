#include "engine/world/VBoundingBox.h"

#include <cfloat>

void VBoundingBox::setEmpty() {
  m_vMin = hkvVec3(FLT_MAX, FLT_MAX, FLT_MAX);
  m_vMax = hkvVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void VBoundingBox::expandToInclude(const hkvVec3& p) {
  if (p.x < m_vMin.x)
    m_vMin.x = p.x;
  if (p.y < m_vMin.y)
    m_vMin.y = p.y;
  if (p.z < m_vMin.z)
    m_vMin.z = p.z;
  if (p.x > m_vMax.x)
    m_vMax.x = p.x;
  if (p.y > m_vMax.y)
    m_vMax.y = p.y;
  if (p.z > m_vMax.z)
    m_vMax.z = p.z;
}

void VBoundingBox::expandToInclude(const VBoundingBox& box) {
  if (box.isEmpty())
    return;
  expandToInclude(box.m_vMin);
  expandToInclude(box.m_vMax);
}

bool VBoundingBox::contains(const hkvVec3& p) const {
  return p.x >= m_vMin.x && p.y >= m_vMin.y && p.z >= m_vMin.z && p.x <= m_vMax.x && p.y <= m_vMax.y &&
         p.z <= m_vMax.z;
}

VBoundingBox VBoundingBox::getTransformed(const hkvMat3& rotation, const hkvVec3& translation) const {
  VBoundingBox out;
  if (isEmpty())
    return out;
  for (int i = 0; i < 8; ++i) {
    hkvVec3 corner((i & 1) ? m_vMax.x : m_vMin.x, (i & 2) ? m_vMax.y : m_vMin.y,
                   (i & 4) ? m_vMax.z : m_vMin.z);
    out.expandToInclude(rotation * corner + translation);
  }
  return out;
}
