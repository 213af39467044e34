/*
 * Holds a resizable vertex array with sixteen texture slots; the revision counter rises on every
 * resize and unlock, so consumers can tell that the vertices changed.
 */
#include "engine/render/VisMeshBuffer_cl.h"

#include <algorithm>

VisMeshBuffer_cl::VisMeshBuffer_cl(int vertexCount) {
  SetVertexCount(vertexCount);
}

void VisMeshBuffer_cl::SetVertexCount(int count) {
  // Negative counts become 0.
  m_vertices.resize(std::size_t(std::max(count, 0)));
  ++m_revision;
}

void* VisMeshBuffer_cl::LockVertices() {
  m_locked = true;
  // Returns null when there are no vertices.
  return m_vertices.empty() ? nullptr : m_vertices.data();
}

void VisMeshBuffer_cl::UnLockVertices() {
  m_locked = false;
  ++m_revision;
}

void VisMeshBuffer_cl::SetChannelTexture(VTextureObject* texture, int channel) {
  // Channels outside 0..15 are ignored.
  if (channel >= 0 && channel < MAX_CHANNELS)
    m_channels[channel] = texture;
}

VTextureObject* VisMeshBuffer_cl::GetChannelTexture(int channel) const {
  return channel >= 0 && channel < MAX_CHANNELS ? m_channels[channel].GetPtr() : nullptr;
}
