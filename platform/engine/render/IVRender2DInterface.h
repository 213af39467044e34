#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"
#include "engine/render/VOverlayVertex.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VSimpleRenderState_t.h"

class VTextureObject;
class VisFont_cl;

// Draws 2D overlay geometry in screen pixels (origin top left, the size of
// the video mode). Obtained from Vision::Renderer.BeginOverlayRendering().
//
// Coordinates follow the convention the game's layouts were written for: a
// pixel's centre lies on whole numbers, so a quad covering pixels 0 to 99
// runs from -0.5 to 99.5. The interface adds the half pixel back before
// drawing, so such a quad lands exactly on pixels 0 to 99.
class IVRender2DInterface {
public:
  virtual ~IVRender2DInterface() = default;

  // Fills out[0..5] with the two triangles of the quad with corners p0 (top
  // left) and p1 (bottom right), texture coordinates uv0 and uv1, one colour.
  static void CreateQuadVertices(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& uv0, const hkvVec2& uv1,
                                 VColorRef color, VOverlayVertex* out);

  // Draws triangles (three vertices each; a remainder is ignored) with the
  // texture (null: untextured) and the state.
  virtual void Draw2DBuffer(int vertexCount, const VOverlayVertex* vertices, VTextureObject* texture,
                            const VSimpleRenderState_t& state) = 0;
  virtual void DrawTexturedQuad(const hkvVec2& p0, const hkvVec2& p1, VTextureObject* texture,
                                const hkvVec2& uv0, const hkvVec2& uv1, VColorRef color,
                                const VSimpleRenderState_t& state) = 0;
  virtual void DrawSolidQuad(const hkvVec2& p0, const hkvVec2& p1, VColorRef color,
                             const VSimpleRenderState_t& state) = 0;
  // Limits the following drawing to a rectangle in pixels; null removes the
  // limit. Ends with the overlay rendering.
  virtual void SetScissorRect(const VRectanglef* rect) = 0;

  // Text with a font (VisFont_cl::PrintText calls this); `clip` further
  // limits this text.
  virtual void drawText(VisFont_cl* font, const hkvVec2& pos, const char* text, VColorRef color,
                        const VSimpleRenderState_t& state, float scale, const VRectanglef* clip) = 0;
};
