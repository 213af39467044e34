#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/world/VisObject3D_cl.h"

class VBaseMesh;

// A mesh placed in the level: static geometry that physics turns into
// collision geometry and the renderer draws. Scenes load them into the
// world (VisGame_cl::GetStaticMeshInstance).
class VisStaticMeshInstance_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisStaticMeshInstance_cl)
public:
  VisStaticMeshInstance_cl();
  ~VisStaticMeshInstance_cl() override;

  VBaseMesh* GetMesh() const { return m_spMesh; }
  void SetMesh(VBaseMesh* mesh);
  // A mesh file or primitive description (VMeshManager); false (warning)
  // when it cannot be loaded, keeping the old mesh.
  bool SetMeshFile(const char* name);

  // The friction of its collision geometry, which the physics combines with
  // the friction of whatever touches it (their product); a rigid body's 0.5
  // unless the scene gives another. Read when the physics makes the
  // geometry's body, as the instance enters the world.
  float GetFriction() const { return m_fFriction; }
  void SetFriction(float friction) { m_fFriction = friction; }

  bool GetLocalBoundingBox(VBoundingBox& box) const override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  // Archive: version byte (2), mesh name, friction, then the 3D object's
  // data; version 1 has no friction and loads with the default.
  void Serialize(VArchive& ar) override;

private:
  VSmartPtr<VBaseMesh> m_spMesh;
  float m_fFriction = 0.5f;
};
