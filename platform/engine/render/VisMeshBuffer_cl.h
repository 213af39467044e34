#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VSimpleVertex.h"
#include "engine/render/VTextureObject.h"

// Vertices in the engine's simple format (VSimpleVertex, 24 bytes:
// position, colour, texture coordinate), three per triangle, with the
// textures of its sampler channels, a transparency and a technique. Drawn
// by mesh-buffer objects (VisMeshBufferObject_cl); text meshes
// (VisFont_cl::CreateTextMesh) are mesh buffers.
class VisMeshBuffer_cl : public VRefCounter {
public:
  static constexpr int MAX_CHANNELS = 16;

  // `vertexCount` vertices, white and at the origin.
  explicit VisMeshBuffer_cl(int vertexCount = 0);

  int GetVertexCount() const { return int(m_vertices.size()); }
  void SetVertexCount(int count);
  // The vertices as VSimpleVertex[GetVertexCount()] for reading and
  // writing until UnLockVertices (null without vertices).
  void* LockVertices();
  void UnLockVertices();
  bool IsLocked() const { return m_locked; }
  const std::vector<VSimpleVertex>& GetVertices() const { return m_vertices; }
  // Grows with every UnLockVertices and SetVertexCount.
  unsigned GetRevision() const { return m_revision; }

  // Texture of a sampler channel 0..15 (channel 0 is the one drawn).
  void SetChannelTexture(VTextureObject* texture, int channel);
  VTextureObject* GetChannelTexture(int channel) const;

  // VIS_TRANSP_* (VIS_TRANSP_NONE by default).
  void SetDefaultTransparency(int transparency) { m_transparency = transparency; }
  int GetDefaultTransparency() const { return m_transparency; }
  void SetDefaultTechnique(VCompiledTechnique* technique) { m_spTechnique = technique; }
  VCompiledTechnique* GetDefaultTechnique() const { return m_spTechnique; }

private:
  std::vector<VSimpleVertex> m_vertices;
  bool m_locked = false;
  unsigned m_revision = 0;
  VSmartPtr<VTextureObject> m_channels[MAX_CHANNELS];
  int m_transparency = VIS_TRANSP_NONE;
  VSmartPtr<VCompiledTechnique> m_spTechnique;
};
