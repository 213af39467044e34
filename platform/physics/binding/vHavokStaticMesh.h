#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"

class hkpRigidBody;
class VisStaticMeshInstance_cl;

// A static mesh instance of the level as fixed collision geometry: a kit body
// with the instance's triangles at the instance's pose, on the static
// geometry layer (2). The kit body's user data holds this object with the low
// bits 2 (FromHkRigidBody). The physics module makes one for every static
// mesh instance the world holds and drops it when the instance leaves.
class vHavokStaticMesh : public VRefCounter {
public:
  explicit vHavokStaticMesh(VisStaticMeshInstance_cl* instance);
  ~vHavokStaticMesh() override;

  int GetNumWrappedStaticMeshes() const { return m_spInstance ? 1 : 0; }
  // Null for an index out of range.
  VisStaticMeshInstance_cl* GetWrappedStaticMesh(int index) const;

  // Null while there is no physics world or the instance has no triangles.
  hkpRigidBody* GetHkRigidBody() const { return m_pBody; }
  static vHavokStaticMesh* FromHkRigidBody(const hkpRigidBody* body);

  // Inside the layer (the physics module).
  void onWorldCreated();
  void onWorldGone();

private:
  void createBody();
  void destroyBody();

  VSmartPtr<VisStaticMeshInstance_cl> m_spInstance;
  hkpRigidBody* m_pBody = nullptr;
};
