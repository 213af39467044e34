/*
 * Builds a loaded effect file from its parsed description and loads one texture per emitter at
 * construction. It then makes running instances, which go through the global particle manager: the
 * manager supplies a seed when none is given and adopts each instance. The file reports itself and
 * its non-null textures as resource dependencies.
 */
#include "engine/particles/VisParticleEffectFile_cl.h"

#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"

VisParticleEffectFile_cl::VisParticleEffectFile_cl(std::string name, VParticleEffectDesc desc, bool standIn)
    : m_name(std::move(name)), m_desc(std::move(desc)), m_bStandIn(standIn) {
  // Keeps m_textures index-aligned with the emitters: an emitter without a texture name gets a
  // null slot rather than being skipped, so GetEmitterTexture(i) belongs to emitter i.
  for (const VParticleEmitterDesc& e : m_desc.emitters)
    m_textures.emplace_back(e.texture.empty() ? nullptr
                                              : Vision::TextureManager.Load2DTexture(e.texture.c_str()));
}

VTextureObject* VisParticleEffectFile_cl::GetEmitterTexture(int emitter) const {
  return emitter >= 0 && emitter < int(m_textures.size()) ? m_textures[std::size_t(emitter)].GetPtr()
                                                          : nullptr;
}

VisParticleEffect_cl* VisParticleEffectFile_cl::CreateParticleEffectInstance(const hkvVec3& position,
                                                                             const hkvVec3& orientation,
                                                                             float scaling,
                                                                             unsigned randomSeed) {
  VisParticleGroupManager_cl& manager = VisParticleGroupManager_cl::GlobalManager();
  VSmartPtr<VisParticleEffect_cl> effect = new VisParticleEffect_cl();
  effect->SetPosition(position);
  effect->SetOrientation(orientation);
  // A seed of 0 is replaced by the manager's next seed, which is never 0, so every instance starts
  // from a nonzero seed.
  effect->start(this, scaling, randomSeed != 0 ? randomSeed : manager.nextSeed());
  // Adopting gives the manager its own reference before the local smart pointer goes out of scope,
  // so the returned raw pointer stays valid after this function returns.
  manager.adopt(effect);
  return effect;
}

void VisParticleEffectFile_cl::GetDependencies(VResourceSnapshot& snapshot) const {
  snapshot.AddFileDependency(nullptr, m_name.c_str(), 0);
  for (const VSmartPtr<VTextureObject>& t : m_textures) {
    if (t)
      snapshot.AddFileDependency(nullptr, t->GetFilename(), t->GetTextureWidth() * t->GetTextureHeight() * 4);
  }
}
