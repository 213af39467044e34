/*
 * Removes the owning entity the first time a death reaches it through the compound's onDie
 * listeners, which it joins on attach and leaves on detach. Before the removal, each child keyed
 * "fx" that is a particle effect is finished and detached from the owner.
 */
#include "combat/VantelOnDieRemove.h"

#include <cstring>

#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"

VTYPE_IMPLEMENT(VantelOnDieRemove, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelOnDieRemove)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelOnDieRemove::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelOnDieRemove", " Komponente");
}

void VantelOnDieRemove::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelOnDieRemove::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelOnDieRemove::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelOnDieRemove::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelOnDieRemove::onDie(int, int) {
  if (m_done || !m_owner)
    return;
  // Set before anything else, so a repeated death call returns at the guard above.
  m_done = true;
  // Holds a smart reference to the owner for the loop and the removal.
  VSmartPtr<VantelBaseEntity> owner = m_owner;
  // Detaching leaves an empty slot: the indices stay valid.
  for (int i = 0; i < owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = owner->GetChild(i);
    if (!child || std::strcmp(child->GetObjectKey(), "fx") != 0 ||
        !child->IsOfType(VisParticleEffect_cl::GetClassTypeId()))
      continue;
    // Finishing stops it emitting, and detaching lets it outlive the owner's removal.
    static_cast<VisParticleEffect_cl*>(child)->SetFinished();
    child->DetachFromParent();
  }
  owner->Remove();
}
