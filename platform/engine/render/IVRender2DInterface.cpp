/*
 * Builds the six vertices of a screen quad as two triangles, (p0, top right, bottom left) and (top
 * right, p1, bottom left), with matching texture corners and one colour.
 */
#include "engine/render/IVRender2DInterface.h"

void IVRender2DInterface::CreateQuadVertices(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& uv0,
                                             const hkvVec2& uv1, VColorRef color, VOverlayVertex* out) {
  out[0].Set(p0.x, p0.y, uv0.x, uv0.y, color);
  out[1].Set(p1.x, p0.y, uv1.x, uv0.y, color);
  out[2].Set(p0.x, p1.y, uv0.x, uv1.y, color);
  out[3].Set(p1.x, p0.y, uv1.x, uv0.y, color);
  out[4].Set(p1.x, p1.y, uv1.x, uv1.y, color);
  out[5].Set(p0.x, p1.y, uv0.x, uv1.y, color);
}
