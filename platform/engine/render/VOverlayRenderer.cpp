/*
 * Turns the game's 2D drawing calls into commands appended to the frame the renderer is building.
 * Quads become one Quad command that holds shifted copies of their vertices, and texts become a
 * Text command. Both take the scissor state that is current at the time of the call, so
 * SetScissorRect must come before the draws it should clip.
 */
#include "engine/render/VOverlayRenderer.h"

#include <cmath>

#include "engine/render/VDrawList.h"
#include "engine/render/VisFont_cl.h"

void VOverlayRenderer::Draw2DBuffer(int vertexCount, const VOverlayVertex* vertices, VTextureObject* texture,
                                    const VSimpleRenderState_t& state) {
  // Fewer than three vertices cannot make a triangle, so nothing is recorded.
  if (!vertices || vertexCount < 3)
    return;
  VDrawCommand c;
  c.type = VDrawCommand::Type::Quad;
  c.texture = texture;
  c.textureName = texture ? texture->GetFilename() : "";
  c.state = state;
  c.clipped = m_scissor;
  c.clip = m_scissorRect;
  // Only whole triangles are kept. For example, 7 vertices give a count of 6, and the last vertex
  // is dropped.
  int count = vertexCount - vertexCount % 3;
  c.vertices.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    VOverlayVertex v = vertices[i];
    if (!v.screenPos.isFinite() || !v.texCoord.isFinite())
      return; // a broken buffer draws nothing rather than garbage
    // The shift is applied to the local copy, so the caller's buffer is left unchanged.
    v.screenPos.x += halfPixel;
    v.screenPos.y += halfPixel;
    c.vertices.push_back(v);
  }
  // The command's single colour is taken from the first vertex.
  if (!c.vertices.empty())
    c.color = c.vertices.front().color;
  m_frame.commands.push_back(std::move(c));
}

void VOverlayRenderer::DrawTexturedQuad(const hkvVec2& p0, const hkvVec2& p1, VTextureObject* texture,
                                        const hkvVec2& uv0, const hkvVec2& uv1, VColorRef color,
                                        const VSimpleRenderState_t& state) {
  VOverlayVertex v[6];
  CreateQuadVertices(p0, p1, uv0, uv1, color, v);
  Draw2DBuffer(6, v, texture, state);
}

void VOverlayRenderer::DrawSolidQuad(const hkvVec2& p0, const hkvVec2& p1, VColorRef color,
                                     const VSimpleRenderState_t& state) {
  // A solid quad is a textured quad with no texture and texture coordinates running from 0 to 1.
  DrawTexturedQuad(p0, p1, nullptr, hkvVec2(0, 0), hkvVec2(1, 1), color, state);
}

void VOverlayRenderer::SetScissorRect(const VRectanglef* rect) {
  // A null rectangle turns clipping off but keeps the old rectangle value; drawText still copies
  // that value without marking the command as clipped.
  m_scissor = rect != nullptr;
  if (rect)
    m_scissorRect = *rect;
}

void VOverlayRenderer::drawText(VisFont_cl* font, const hkvVec2& pos, const char* text, VColorRef color,
                                const VSimpleRenderState_t& state, float scale, const VRectanglef* clip) {
  if (!text || !pos.isFinite() || !std::isfinite(scale))
    return;
  VDrawCommand c;
  c.type = VDrawCommand::Type::Text;
  c.font = font;
  c.fontName = font ? font->GetFilename() : "";
  c.text = text;
  c.pos = pos;
  c.color = color;
  c.scale = scale;
  c.state = state;
  // When both the scissor and `clip` are set, the text is clipped to their overlap. If they do not
  // touch, this gives an invalid rectangle.
  c.clipped = m_scissor || clip;
  if (m_scissor && clip)
    c.clip = m_scissorRect.GetIntersection(*clip);
  else if (clip)
    c.clip = *clip;
  else
    c.clip = m_scissorRect;
  m_frame.commands.push_back(std::move(c));
}
