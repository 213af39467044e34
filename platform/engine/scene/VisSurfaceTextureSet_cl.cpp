/*
 * Copies a model's per-surface diffuse textures and techniques into slots when built, then reads
 * or replaces them by surface index. An index outside 0..slot count gives null on reads and is
 * ignored on writes.
 */
#include "engine/scene/VisSurfaceTextureSet_cl.h"

#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisSurface_cl.h"

VisSurfaceTextureSet_cl::VisSurfaceTextureSet_cl(VBaseMesh* mesh) : m_pMesh(mesh) {
  // A null mesh leaves no slots, so every index is out of range.
  if (!mesh)
    return;
  for (int i = 0; i < mesh->GetSurfaceCount(); ++i) {
    VisSurface_cl* s = mesh->GetSurface(i);
    // The surface's GetTechnique may build the technique from its effect here; the slot keeps
    // whatever it returns now.
    m_slots.push_back({s->GetDiffuseTexture(), s->GetTechnique()});
  }
}

VTextureObject* VisSurfaceTextureSet_cl::GetDiffuseTexture(int surface) const {
  return surface >= 0 && surface < int(m_slots.size()) ? m_slots[std::size_t(surface)].diffuse.GetPtr()
                                                       : nullptr;
}

void VisSurfaceTextureSet_cl::SetDiffuseTexture(int surface, VTextureObject* texture) {
  if (surface >= 0 && surface < int(m_slots.size()))
    m_slots[std::size_t(surface)].diffuse = texture;
}

VCompiledTechnique* VisSurfaceTextureSet_cl::GetTechnique(int surface) const {
  return surface >= 0 && surface < int(m_slots.size()) ? m_slots[std::size_t(surface)].technique.GetPtr()
                                                       : nullptr;
}

void VisSurfaceTextureSet_cl::SetTechnique(int surface, VCompiledTechnique* technique) {
  if (surface >= 0 && surface < int(m_slots.size()))
    m_slots[std::size_t(surface)].technique = technique;
}
