#include "engine/world/VBoundingBox.h"

#include <cfloat>

#include "engine/math/hkvMat3.h"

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
  // Each corner is rotation * corner + translation, summed as hkvMat3Apply
  // sums it; the six products of the columns with the box's coordinates are
  // shared by the corners (culling asks for the boxes of every object and
  // chunk in every frame).
  const hkvVec3 x[2] = {rotation.getColumn(0) * m_vMin.x, rotation.getColumn(0) * m_vMax.x};
  const hkvVec3 y[2] = {rotation.getColumn(1) * m_vMin.y, rotation.getColumn(1) * m_vMax.y};
  const hkvVec3 z[2] = {rotation.getColumn(2) * m_vMin.z, rotation.getColumn(2) * m_vMax.z};
  // The bounds are kept in locals: written into `out` they would be stored
  // and loaded again for every corner.
  hkvVec3 lo = out.m_vMin, hi = out.m_vMax;
  auto corner = [&](const hkvVec3& cx, const hkvVec3& cy, const hkvVec3& cz) {
    const hkvVec3 p = cx + cy + cz + translation;
    lo.set(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
    hi.set(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
  };
  // Corner i takes the maximum along x for bit 0 of i, y for bit 1, z for
  // bit 2, in the order of i.
  corner(x[0], y[0], z[0]);
  corner(x[1], y[0], z[0]);
  corner(x[0], y[1], z[0]);
  corner(x[1], y[1], z[0]);
  corner(x[0], y[0], z[1]);
  corner(x[1], y[0], z[1]);
  corner(x[0], y[1], z[1]);
  corner(x[1], y[1], z[1]);
  out.m_vMin = lo;
  out.m_vMax = hi;
  return out;
}
