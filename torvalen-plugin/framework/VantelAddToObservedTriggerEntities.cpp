/*
 * Adds its owning entity to the entities that the trigger boxes observe while the component runs:
 * onStart adds it, and onStop or destruction removes it. m_observed records whether the owner is
 * currently added, so the destructor removes it only after a start that was not followed by a
 * stop.
 */
#include "framework/VantelAddToObservedTriggerEntities.h"

#include "engine/io/VArchive.h"
#include "engine/world/TriggerBoxEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"

VTYPE_IMPLEMENT(VantelAddToObservedTriggerEntities, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelAddToObservedTriggerEntities)

VantelAddToObservedTriggerEntities::~VantelAddToObservedTriggerEntities() {
  if (m_observed && m_owner)
    TriggerBoxEntity_cl::RemoveObservedEntity(m_owner);
}

BOOL VantelAddToObservedTriggerEntities::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelAddToObservedTriggerEntities::SetOwner(VisTypedEngineObject_cl* owner) {
  // Ownership is switched on the shared base first, while m_owner still holds the old owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelAddToObservedTriggerEntities::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Writes or checks version 0 of the component's data after the base data.
  VantelBaseComponent::serializeVersion(ar, 0, "einer", "VantelAddToObservedTriggerEntities", " Komponente");
}

void VantelAddToObservedTriggerEntities::onStart() {
  // Without an owner there is nothing to add, and m_observed stays false.
  if (!m_owner)
    return;
  TriggerBoxEntity_cl::AddObservedEntity(m_owner);
  m_observed = true;
}

void VantelAddToObservedTriggerEntities::onStop() {
  if (m_owner)
    TriggerBoxEntity_cl::RemoveObservedEntity(m_owner);
  m_observed = false;
}
