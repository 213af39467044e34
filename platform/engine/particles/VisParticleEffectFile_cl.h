#pragma once
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VParticleEffectDesc.h"
#include "engine/render/VTextureObject.h"

class VResourceSnapshot;
class VisParticleEffect_cl;

// A loaded particle effect file: its description and the textures of its
// emitters. The particle group manager loads and shares them by name
// (VisParticleGroupManager_cl::LoadFromFile); instances are made from them.
class VisParticleEffectFile_cl : public VRefCounter {
public:
  // The name it was loaded by.
  const char* GetFilename() const { return m_name.c_str(); }
  // True when the file was damaged and the stand-in description is used.
  bool IsStandIn() const { return m_bStandIn; }
  const VParticleEffectDesc& GetDescriptor() const { return m_desc; }
  // Texture of an emitter (null when it names none).
  VTextureObject* GetEmitterTexture(int emitter) const;

  // A new effect instance of this file at a world position and orientation
  // (yaw, pitch, roll in degrees), free-standing and running. `scaling`
  // scales sizes, speeds, distances and gravity; `randomSeed` 0 takes the
  // manager's next seed (repeatable from the engine's start). The manager
  // keeps the instance alive until it is disposed or, when it is set to be
  // removed when finished (the default), until it has played out.
  VisParticleEffect_cl* CreateParticleEffectInstance(const hkvVec3& position, const hkvVec3& orientation,
                                                     float scaling = 1.0f, unsigned randomSeed = 0);

  // The file itself and its textures.
  void GetDependencies(VResourceSnapshot& snapshot) const;

private:
  friend class VisParticleGroupManager_cl;
  VisParticleEffectFile_cl(std::string name, VParticleEffectDesc desc, bool standIn);

  std::string m_name;
  VParticleEffectDesc m_desc;
  bool m_bStandIn;
  std::vector<VSmartPtr<VTextureObject>> m_textures; // one per emitter
};
