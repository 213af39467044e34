/*
 * A component that connects a level's script to the level info manager. onStart stores this object
 * in the manager's levelCallbacks pointer, and onStop and the destructor clear that pointer only
 * while it still points here, so a component registered later keeps its registration.
 * callOnDeathByZ runs the function OnDeathByZ in the owner entity's script. SetOwner passes the
 * owner change through the shared base-component helper before the engine base class records it.
 * Serialize writes the base class data first and then this component's version marker.
 */
#include "scripting/VantelLUALevelCallbacks.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "players/VantelLevelInfoManager.h"

VTYPE_IMPLEMENT(VantelLUALevelCallbacks, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelLUALevelCallbacks)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

// No variables are exposed to the editor, so the list stays empty.
void VantelLUALevelCallbacks::VantelLUALevelCallbacks_BuildVarList(VisVariableList_cl*) {}

VantelLUALevelCallbacks::~VantelLUALevelCallbacks() {
  // Never leave the level information pointing at a deleted component.
  if (VantelLevelInfoManager::sGlobalManager &&
      VantelLevelInfoManager::sGlobalManager->levelCallbacks == this)
    VantelLevelInfoManager::sGlobalManager->levelCallbacks = nullptr;
}

BOOL VantelLUALevelCallbacks::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelLUALevelCallbacks::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelLUALevelCallbacks::Serialize(VArchive& ar) {
  // The base class data is archived before the version marker, so the marker always follows it in
  // the archive.
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelLUALevelCallbacks",
                                        " Komponente");
}

void VantelLUALevelCallbacks::onStart() {
  if (VantelLevelInfoManager::sGlobalManager)
    VantelLevelInfoManager::sGlobalManager->levelCallbacks = this;
}

void VantelLUALevelCallbacks::onStop() {
  // Only the running component clears the pointer: with two of them in a
  // level, stopping the older one must not silence the newer one.
  if (VantelLevelInfoManager::sGlobalManager &&
      VantelLevelInfoManager::sGlobalManager->levelCallbacks == this)
    VantelLevelInfoManager::sGlobalManager->levelCallbacks = nullptr;
}

void VantelLUALevelCallbacks::callOnDeathByZ() {
  // Returns without calling when there is no owner or scripts are blocked for it; a missing script
  // manager or script instance also turns the call into a no-op.
  if (!m_ownerEntity || IVScriptManager::AreScriptsBlocked(m_ownerEntity))
    return;
  IVScriptManager* scripts = Vision::GetScriptManager();
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(m_ownerEntity) : nullptr)
    script->CallFunction("OnDeathByZ", "*");
}
