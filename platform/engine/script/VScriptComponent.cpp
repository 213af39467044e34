/*
 * Implements the component that runs a Lua file for the entity it is attached to. The script
 * instance is rebuilt whenever the file name or the owner changes: dropInstance detaches and
 * releases the old instance, and restartInstance asks the script manager for a new one. When
 * m_bEntityScript is set, the component registers itself as the entity's script component, and a
 * second such component is refused at attach time. Loading ends in SetScriptFile, so a
 * deserialized component starts its script at once.
 */
#include "engine/script/VScriptComponent.h"

#include <cstdint>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptInstance.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(VScriptComponent, IVObjectComponent, &gEngineModule)

namespace {
// This version byte is written before the file name and must match on load.
constexpr std::uint8_t kArchiveVersion = 1;

// Returns the entity only for VisBaseEntity_cl objects; null input or any other type gives null.
VisBaseEntity_cl* asEntity(VisTypedEngineObject_cl* object) {
  return object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId())
             ? static_cast<VisBaseEntity_cl*>(object)
             : nullptr;
}
} // namespace

void VScriptComponent::VScriptComponent_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("ScriptFile", &VScriptComponent::ScriptFile, "", "Lua script run for the entity",
                  "filepicker(.lua)");
}
V_REGISTER_VARIABLES(VScriptComponent)

VScriptComponent::VScriptComponent() = default;

VScriptComponent::~VScriptComponent() {
  dropInstance();
}

VScriptComponent* VScriptComponent::GetScriptComponent(VisTypedEngineObject_cl* object) {
  VisBaseEntity_cl* entity = asEntity(object);
  IVObjectComponent* component = entity ? entity->GetScriptComponent() : nullptr;
  // Returns only when the entity's registered script component is of this class.
  return component && component->IsOfType(GetClassTypeId()) ? static_cast<VScriptComponent*>(component)
                                                            : nullptr;
}

void VScriptComponent::SetScriptFile(const char* filename) {
  ScriptFile = filename;
  restartInstance();
}

void VScriptComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  // The old owner is unhooked only if it still points at this component, so a different component
  // installed meanwhile stays.
  if (VisBaseEntity_cl* old = asEntity(m_pOwner)) {
    if (old->GetScriptComponent() == this)
      old->SetScriptComponent(nullptr);
  }
  // Dropped before the owner changes, so the old instance never runs with the new owner.
  dropInstance();
  IVObjectComponent::SetOwner(owner);
  VisBaseEntity_cl* entity = asEntity(owner);
  if (entity && m_bEntityScript)
    entity->SetScriptComponent(this);
  restartInstance();
}

BOOL VScriptComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  VisBaseEntity_cl* entity = asEntity(object);
  if (!entity) {
    error = "VScriptComponent can only be attached to entities";
    return FALSE;
  }
  // The one-per-entity rule applies only to components with m_bEntityScript set.
  if (m_bEntityScript && entity->GetScriptComponent()) {
    error = "Only one VScriptComponent can be attached to an entity";
    return FALSE;
  }
  return TRUE;
}

void VScriptComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << ScriptFile;
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  // The version is checked only when the read succeeded, and a mismatch stops before the file name
  // is read.
  if (!ar.hasError() && version != kArchiveVersion) {
    ar.fail("VScriptComponent: unknown version %u", version);
    return;
  }
  VString file;
  ar >> file;
  if (ar.hasError())
    return;
  // This restarts the script instance for the loaded file.
  SetScriptFile(file.AsChar());
}

void VScriptComponent::dropInstance() {
  if (m_instance) {
    // Only a concrete VScriptInstance is told it lost its owner; any other instance is simply
    // released.
    if (auto* instance = dynamic_cast<VScriptInstance*>(m_instance.GetPtr()))
      instance->setOwner(nullptr);
    m_instance = nullptr;
  }
}

void VScriptComponent::restartInstance() {
  dropInstance();
  IVScriptManager* manager = Vision::GetScriptManager();
  VisBaseEntity_cl* entity = asEntity(m_pOwner);
  // Without a manager, an entity owner or a file name, m_instance stays null after the drop.
  if (!manager || !entity || ScriptFile.IsEmpty())
    return;
  // Per the manager's contract, a missing or failing script returns null here, with a warning.
  m_instance = manager->CreateScriptInstance(ScriptFile.AsChar(), entity);
}
