/*
 * Passes the entity's death on to the entity's own Lua script. attachToCompound and
 * detachFromCompound add this component to, and remove it from, the listeners of the compound's
 * VantelOnDieInterfaceCaller, which then calls onDie. onDie finds the owner entity's script
 * instance through the global script manager and calls its OnDie. The component has no editor
 * variables and archives nothing beyond what serializeVersion handles for version 0.
 */
#include "scripting/VantelTriggerOnDieScriptComponent.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"

VTYPE_IMPLEMENT(VantelTriggerOnDieScriptComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTriggerOnDieScriptComponent)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelTriggerOnDieScriptComponent::VantelTriggerOnDieScriptComponent_BuildVarList(VisVariableList_cl*) {}

VantelTriggerOnDieScriptComponent::~VantelTriggerOnDieScriptComponent() = default;

BOOL VantelTriggerOnDieScriptComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelTriggerOnDieScriptComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelTriggerOnDieScriptComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelTriggerOnDieScriptComponent",
                                        " Komponente");
}

void VantelTriggerOnDieScriptComponent::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelTriggerOnDieScriptComponent::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelTriggerOnDieScriptComponent::onDie(int dieType, int) {
  if (m_fired)
    return;
  // Set before the checks below, so a death while scripts are blocked, or while the entity has no
  // script, still uses up the one call.
  m_fired = true;
  if (!m_ownerEntity || IVScriptManager::AreScriptsBlocked(m_ownerEntity))
    return;
  IVScriptManager* scripts = Vision::GetScriptManager();
  // Any step may yield null (no manager, no instance); then the event is dropped.
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(m_ownerEntity) : nullptr)
    script->CallFunction("OnDie", "*i", dieType);
}
