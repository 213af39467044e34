#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VTextureObject.h"

class VBaseMesh;

// An entity's own textures and techniques for the surfaces of its model
// (VisBaseEntity_cl::SetCustomTextureSet): one slot per surface of the
// model, in the model's surface order. A new set starts with the model's
// textures and techniques; the entity is drawn with the set's instead of the
// model's, so one entity can wear other textures than the rest.
class VisSurfaceTextureSet_cl : public VRefCounter {
public:
  explicit VisSurfaceTextureSet_cl(VBaseMesh* mesh);

  VBaseMesh* GetMesh() const { return m_pMesh; }
  int GetSurfaceCount() const { return int(m_slots.size()); }
  VTextureObject* GetDiffuseTexture(int surface) const;
  void SetDiffuseTexture(int surface, VTextureObject* texture);
  VCompiledTechnique* GetTechnique(int surface) const;
  void SetTechnique(int surface, VCompiledTechnique* technique);

private:
  struct Slot {
    VSmartPtr<VTextureObject> diffuse;
    VSmartPtr<VCompiledTechnique> technique;
  };
  // The model is held by the entity as long as the set is its set.
  VBaseMesh* m_pMesh;
  std::vector<Slot> m_slots;
};
