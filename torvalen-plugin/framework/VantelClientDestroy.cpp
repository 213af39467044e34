/*
 * Wires a component that removes its owning entity on network clients. It joins VantelCallback3
 * while the entity runs and leaves it on stop or destruction, and on each call it checks the
 * network role before removing the owner.
 */
#include "framework/VantelClientDestroy.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelClientDestroy, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelClientDestroy)

VantelClientDestroy::~VantelClientDestroy() {
  // Deregisters even when onStop already ran, so a deleted component is never called back.
  Vantel::VantelCallback3.DeregisterCallback(this);
}

BOOL VantelClientDestroy::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelClientDestroy::SetOwner(VisTypedEngineObject_cl* owner) {
  // The game entity's component list is updated before the engine records the new owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelClientDestroy::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Version 0 with no fields after it: the component stores nothing of its own.
  VantelBaseComponent::serializeVersion(ar, 0, "eines", "VantelClientDestroy", "");
}

void VantelClientDestroy::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelClientDestroy::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelClientDestroy::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Hosts and standalone games keep the entity; only a client removes it.
  if (data && data->m_pSender == &Vantel::VantelCallback3 && m_owner &&
      VRakNetManager::GlobalManager().GetNetType() == VNT_Client)
    m_owner->Remove();
}
