/*
 * Runs the despawn countdown. onStart and rearm reset the remaining time from mDespawnDelay, and
 * each VantelCallback3 call subtracts the frame time. The first tick that takes the time below
 * zero ends the object once, either through its bullet behaviour or by removing the owning entity.
 */
#include "framework/VantelDespawnComponent.h"

#include "combat/VantelBulletBehaviour.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"

VTYPE_IMPLEMENT(VantelDespawnComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDespawnComponent)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
} // namespace

void VantelDespawnComponent::VantelDespawnComponent_BuildVarList(VisVariableList_cl* vars) {
  // Editor float, 6 seconds by default.
  vars->AddFloat("mDespawnDelay", &VantelDespawnComponent::mDespawnDelay, "6.0",
                 "Zeit bis zum Despawnen des Objekts?");
}

VantelDespawnComponent::~VantelDespawnComponent() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

BOOL VantelDespawnComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelDespawnComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDespawnComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Nothing more is read or written once the base component has failed.
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mDespawnDelay;
    return;
  }
  // On a version mismatch mDespawnDelay keeps its current value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelDespawnComponent",
                                        " Komponente"))
    return;
  ar >> mDespawnDelay;
}

void VantelDespawnComponent::onStart() {
  m_expired = false;
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  // Every start gives the full delay again, so a restarted entity does not carry over an older
  // countdown.
  m_remaining = mDespawnDelay;
}

void VantelDespawnComponent::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelDespawnComponent::rearm() {
  m_remaining = mDespawnDelay;
  m_expired = false;
}

void VantelDespawnComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick(Vantel::frameTime());
}

void VantelDespawnComponent::tick(float dt) {
  m_remaining -= dt;
  // Expiry needs strictly below zero: with a delay of 6 and steps of 0.016, the 376th tick ends
  // it, not the 375th that reaches exactly 0. A NaN remaining time never passes this test.
  // m_expired blocks any later tick until onStart or rearm.
  if (!(m_remaining < 0.0f) || m_expired)
    return;
  m_expired = true;
  if (m_bullet) {
    VantelBulletBehaviour* bullet = m_bullet;
    // Cleared before despawn runs, so any tick reached from inside it finds no bullet.
    m_bullet = nullptr;
    bullet->despawn();
  } else if (m_owner) {
    m_owner->Remove();
  }
}
