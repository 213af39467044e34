#pragma once
#include "engine/render/IVRender2DInterface.h"

class VDrawList;

// The renderer's 2D interface: records quads and texts into the frame being
// built, after the half-pixel correction and with the current clipping.
class VOverlayRenderer : public IVRender2DInterface {
public:
  explicit VOverlayRenderer(VDrawList& frame) : m_frame(frame) {}

  void Draw2DBuffer(int vertexCount, const VOverlayVertex* vertices, VTextureObject* texture,
                    const VSimpleRenderState_t& state) override;
  void DrawTexturedQuad(const hkvVec2& p0, const hkvVec2& p1, VTextureObject* texture, const hkvVec2& uv0,
                        const hkvVec2& uv1, VColorRef color, const VSimpleRenderState_t& state) override;
  void DrawSolidQuad(const hkvVec2& p0, const hkvVec2& p1, VColorRef color,
                     const VSimpleRenderState_t& state) override;
  void SetScissorRect(const VRectanglef* rect) override;
  void drawText(VisFont_cl* font, const hkvVec2& pos, const char* text, VColorRef color,
                const VSimpleRenderState_t& state, float scale, const VRectanglef* clip) override;

  // Half a pixel, added to every position the game hands over.
  static constexpr float halfPixel = 0.5f;

private:
  VDrawList& m_frame;
  bool m_scissor = false;
  VRectanglef m_scissorRect;
};
