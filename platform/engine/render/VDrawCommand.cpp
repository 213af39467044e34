/*
 * Computes the screen rectangle bounding a quad's vertices by growing a box from the first vertex.
 */
#include "engine/render/VDrawCommand.h"

#include <algorithm>

VRectanglef VDrawCommand::getQuadBounds() const {
  // Vertices (10,20) and (30,5) give min (10,5) and max (30,20).
  if (vertices.empty())
    return {};
  VRectanglef r(vertices[0].screenPos, vertices[0].screenPos);
  for (const VOverlayVertex& v : vertices) {
    r.m_vMin.x = std::min(r.m_vMin.x, v.screenPos.x);
    r.m_vMin.y = std::min(r.m_vMin.y, v.screenPos.y);
    r.m_vMax.x = std::max(r.m_vMax.x, v.screenPos.x);
    r.m_vMax.y = std::max(r.m_vMax.y, v.screenPos.y);
  }
  return r;
}
