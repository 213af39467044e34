/*
 * Implements the entity's own state and its deferred removal. Remove only flags the entity and
 * queues it with Vision::Game, which later runs DeInitFunction and releases it. The destructor and
 * OnObject3DChanged keep the game's list of updated entities in step with the entity. The mesh,
 * texture set and animation config are tied together: a new mesh drops the set and detaches the
 * config, and a set is only accepted for the current mesh. Serialize writes a version byte and the
 * entity settings ahead of the base object's data and reloads the mesh by file name.
 */
#include "engine/world/VisBaseEntity_cl.h"

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisGame_cl.h"

VTYPE_IMPLEMENT(VisBaseEntity_cl, VisObject3D_cl, &gEngineModule)

namespace {
// Written first; loading any other value fails the archive.
constexpr std::uint8_t kArchiveVersion = 1;
}

VisBaseEntity_cl::VisBaseEntity_cl() = default;
VisBaseEntity_cl::~VisBaseEntity_cl() {
  // An entity that goes without the world's removal step (one the world never
  // held, or one moved after it was removed) must not stay on the list of
  // updated entities, which the next frame walks.
  Vision::Game.forgetUpdated(this);
  // Detaches the animation state from this entity before the last reference here goes away.
  if (m_spAnimConfig)
    m_spAnimConfig->detachEntity();
}

void VisBaseEntity_cl::InitFunction() {}
void VisBaseEntity_cl::DeInitFunction() {}
void VisBaseEntity_cl::PreThinkFunction() {}
void VisBaseEntity_cl::ThinkFunction() {}
void VisBaseEntity_cl::EditorThinkFunction() {}

void VisBaseEntity_cl::Remove() {
  // The flag makes repeat calls do nothing, so the entity enters the removal queue once.
  if (IsObjectFlagSet(OBJECTFLAG_BEING_REMOVED))
    return;
  SetObjectFlag(OBJECTFLAG_BEING_REMOVED);
  Vision::Game.queueRemoval(this);
  // Child entities are flagged and queued recursively in this same call; other children wait for
  // the game's removal step.
  for (int i = 0; i < GetNumChildren(); ++i) {
    VisObject3D_cl* child = GetChild(i);
    if (child && child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      static_cast<VisBaseEntity_cl*>(child)->Remove();
  }
}

int VisBaseEntity_cl::RemoveComponent(IVObjectComponent* component) {
  // The raw script pointer holds no reference, so it is cleared before the base class drops the
  // component.
  if (component && component == m_pScriptComponent)
    m_pScriptComponent = nullptr;
  return VisObject3D_cl::RemoveComponent(component);
}

void VisBaseEntity_cl::releaseParts() {
  // Clearing the script pointer alongside the parts the base class releases keeps it from pointing
  // at a released component.
  m_pScriptComponent = nullptr;
  VisObject3D_cl::releaseParts();
}

void VisBaseEntity_cl::SetMesh(VDynamicMesh* mesh) {
  // Setting the same mesh again keeps the texture set and the animation state.
  if (mesh == m_spMesh.GetPtr())
    return;
  m_spMesh = mesh;
  // The texture set and the animation state belong to the old mesh.
  m_spTextureSet = nullptr;
  if (m_spAnimConfig) {
    m_spAnimConfig->detachEntity();
    m_spAnimConfig = nullptr;
  }
}

void VisBaseEntity_cl::SetCustomTextureSet(VisSurfaceTextureSet_cl* set) {
  // A null set is always accepted and clears the custom set; a mismatched set only warns and
  // leaves the current set in place.
  if (set && set->GetMesh() != m_spMesh.GetPtr()) {
    Vision::Error.Warning("A texture set made for another model cannot be used on %s",
                          m_spMesh ? m_spMesh->GetFilename() : "an entity without a model");
    return;
  }
  m_spTextureSet = set;
}

VisSurfaceTextureSet_cl* VisBaseEntity_cl::CreateCustomTextureSet() {
  // The new set is returned unassigned; SetCustomTextureSet puts it to use.
  return m_spMesh ? new VisSurfaceTextureSet_cl(m_spMesh) : nullptr;
}

void VisBaseEntity_cl::SetAnimConfig(VisAnimConfig_cl* config) {
  // The old config is detached only when it is replaced by another one, so setting the same config
  // again keeps it attached.
  if (m_spAnimConfig && m_spAnimConfig.GetPtr() != config)
    m_spAnimConfig->detachEntity();
  m_spAnimConfig = config;
}

bool VisBaseEntity_cl::SetMeshFile(const char* name) {
  // A null or empty name clears the mesh and counts as success.
  if (!name || !*name) {
    SetMesh(nullptr);
    return true;
  }
  VDynamicMesh* mesh = VMeshManager::GlobalManager().LoadDynamicMesh(name);
  // A failed load returns false and leaves the current mesh and texture set untouched.
  if (!mesh)
    return false;
  SetMesh(mesh);
  return true;
}

bool VisBaseEntity_cl::GetLocalBoundingBox(VBoundingBox& box) const {
  if (!m_spMesh)
    return false;
  box = m_spMesh->GetBoundingBox();
  // The box is overwritten even when the mesh's box is empty, and false is then returned as if
  // there were no mesh.
  return !box.isEmpty();
}

void VisBaseEntity_cl::GetDependencies(VResourceSnapshot& snapshot) {
  if (m_spMesh)
    m_spMesh->AddDependencies(this, snapshot);
  VisObject3D_cl::GetDependencies(snapshot);
}

void VisBaseEntity_cl::OnObject3DChanged(int changeFlags) {
  VisObject3D_cl::OnObject3DChanged(changeFlags);
  // Calls with no change flags do not mark the entity; markUpdated adds it at most once until the
  // list is reset.
  if (changeFlags != 0)
    Vision::Game.markUpdated(this);
}

void VisBaseEntity_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // Field order is version, think, prethink, trace accuracy as int32, bitmask as uint32 and mesh
    // file name (empty without a mesh); loading reads the same order.
    ar << kArchiveVersion << m_bThink << m_bPreThink << static_cast<std::int32_t>(m_iTraceAccuracy)
       << static_cast<std::uint32_t>(m_iVisibleBitmask) << VString(m_spMesh ? m_spMesh->GetFilename() : "");
  } else {
    std::uint8_t version = 0;
    ar >> version;
    // The version check is skipped when the read itself failed; the check after the field reads
    // then stops the load.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown entity version %u", GetTypeName(), version);
      return;
    }
    std::int32_t trace = 0;
    std::uint32_t visible = 0;
    VString mesh;
    ar >> m_bThink >> m_bPreThink >> trace >> visible >> mesh;
    m_iTraceAccuracy = trace;
    m_iVisibleBitmask = visible;
    // After a read error the fields may be partly set, but the mesh is not loaded and the base
    // data is not read.
    if (ar.hasError())
      return;
    // A missing mesh is reported and leaves the entity without a model.
    SetMeshFile(mesh.AsChar());
  }
  // The base object's data comes after the entity part, in both directions.
  VisObject3D_cl::Serialize(ar);
}
