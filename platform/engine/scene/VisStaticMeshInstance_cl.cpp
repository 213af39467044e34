/*
 * Ties a 3D object to a mesh loaded through the global mesh manager, and stores the mesh file name
 * and a friction value. Loading reads the version, mesh name and friction, checks them, and then
 * loads the mesh by name. The base object's data follows in both directions.
 */
#include "engine/scene/VisStaticMeshInstance_cl.h"

#include <cmath>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VResourceSnapshot.h"

VTYPE_IMPLEMENT(VisStaticMeshInstance_cl, VisObject3D_cl, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 2;
// Version 1 archives carry no friction and load with the default 0.5.
constexpr std::uint8_t kWithoutFriction = 1;
}

VisStaticMeshInstance_cl::VisStaticMeshInstance_cl() = default;
VisStaticMeshInstance_cl::~VisStaticMeshInstance_cl() = default;

void VisStaticMeshInstance_cl::SetMesh(VBaseMesh* mesh) {
  m_spMesh = mesh;
}

bool VisStaticMeshInstance_cl::SetMeshFile(const char* name) {
  VDynamicMesh* mesh = VMeshManager::GlobalManager().LoadDynamicMesh(name);
  // When the manager cannot load the name, the current mesh stays as it was.
  if (!mesh)
    return false;
  SetMesh(mesh);
  return true;
}

bool VisStaticMeshInstance_cl::GetLocalBoundingBox(VBoundingBox& box) const {
  if (!m_spMesh)
    return false;
  box = m_spMesh->GetBoundingBox();
  // A mesh with an empty box counts as having no bounds.
  return !box.isEmpty();
}

void VisStaticMeshInstance_cl::GetDependencies(VResourceSnapshot& snapshot) {
  if (m_spMesh)
    m_spMesh->AddDependencies(this, snapshot);
  VisObject3D_cl::GetDependencies(snapshot);
}

void VisStaticMeshInstance_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // An instance without a mesh saves an empty name, which loading skips.
    ar << kArchiveVersion << VString(m_spMesh ? m_spMesh->GetFilename() : "") << m_fFriction;
  } else {
    std::uint8_t version = 0;
    VString mesh;
    ar >> version;
    if (!ar.hasError() && version != kArchiveVersion && version != kWithoutFriction) {
      ar.fail("%s: unknown static mesh version %u", GetTypeName(), version);
      return;
    }
    ar >> mesh;
    float friction = 0.5f;
    if (version == kArchiveVersion)
      ar >> friction;
    if (ar.hasError())
      return;
    // Rejects NaN, infinity and negative values before anything is changed.
    if (!std::isfinite(friction) || friction < 0.0f) {
      ar.fail("%s: friction %g is not a number of 0 or more", GetTypeName(), static_cast<double>(friction));
      return;
    }
    m_fFriction = friction;
    // A missing mesh is reported and leaves an empty instance; the scene loads on.
    if (!mesh.IsEmpty())
      SetMeshFile(mesh.AsChar());
  }
  VisObject3D_cl::Serialize(ar);
}
