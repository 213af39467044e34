/*
 * Gives an entity a limited boost that drains while used and recharges while not. Once onStart
 * registers it for VantelCallback3, each tick runs update with the frame time. update reads the
 * compound's input property (boostWanted, throttle) and torvalen property (current). It publishes
 * boosting, recharging, boostStarted and charge on the boost property for other components.
 * startBoost and stopBoost switch the boost sound, charge sound and particle effect with the
 * state; onStop releases them, and onDie removes the component from its owner.
 */
#include "vehicles/VantelBoost.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelResourceManager.h"
#include "players/VantelInputProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelBoostProperty.h"

VTYPE_IMPLEMENT(VantelBoost, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBoost)

namespace {
// Written ahead of the fields on save, and checked by readVersion before any field is read on
// load.
constexpr std::uint8_t kArchiveVersion = 3;
} // namespace

// Defaults given as strings: a full charge lasts 1.5 s of boosting, a full recharge takes 4 s, and
// a new boost needs the charge above 0.2.
void VantelBoost::VantelBoost_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mMaxBoostTime", &VantelBoost::mMaxBoostTime, "1.5",
                 "Wie lange kann maximal am Stück geboostet werden? (in sekunden)");
  vars->AddFloat("mCompleteBoostChargeTime", &VantelBoost::mCompleteBoostChargeTime, "4.0",
                 "Wenn der Boost komplett verbraucht wurde, braucht es so lange, bis er wieder voll ist.");
  vars->AddFloat(
      "mMinChargePercent", &VantelBoost::mMinChargePercent, "0.2",
      "Wie voll muss der Boostcharge sein, damit wieder geboostet werden kann? (in prozent: 1.0 = 100%)");
  vars->AddString("vsParticleEffekt", &VantelBoost::vsParticleEffekt, "", "Boost - Particle Effekt",
                  "filepicker(.xml)");
  vars->AddString("mBoostSoundEvent", &VantelBoost::mBoostSoundEvent, "",
                  "Der komplette FMOD Event Pfad (z.b. group1/group2/myevent)", "dropdown(FMODEvent)");
  vars->AddString("mBoostChargeEvent", &VantelBoost::mBoostChargeEvent, "",
                  "Der komplette FMOD Event Pfad (z.b. group1/group2/myevent)", "dropdown(FMODEvent)");
}

VantelBoost::VantelBoost() = default;

// Also ends the particle effect and drops the tick registration when the component is destroyed
// without onStop.
VantelBoost::~VantelBoost() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  if (m_particle)
    m_particle->SetFinished();
}

BOOL VantelBoost::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // Both the component base check and the game's own attach rule must pass.
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelBoost::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Save and load order must match field for field; vsParticleEffekt sits between the two times
    // and mMinChargePercent on both sides.
    ar << kArchiveVersion << mMaxBoostTime << mCompleteBoostChargeTime << vsParticleEffekt
       << mMinChargePercent << mBoostSoundEvent << mBoostChargeEvent;
    return;
  }
  // If the version check fails nothing more is read and the fields keep their values.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelBoost", ""))
    return;
  ar >> mMaxBoostTime >> mCompleteBoostChargeTime >> vsParticleEffekt >> mMinChargePercent >>
      mBoostSoundEvent >> mBoostChargeEvent;
}

void VantelBoost::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The particle file is loaded here only to report its dependencies: to the given snapshot, and
  // also to the export snapshot when a resource manager exists.
  if (vsParticleEffekt.IsEmpty())
    return;
  if (VisParticleEffectFile_cl* file =
          VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt)) {
    file->GetDependencies(snapshot);
    if (VantelResourceManager::sGlobalManager)
      file->GetDependencies(VantelResourceManager::sGlobalManager->getExportSnapshot());
  }
}

void VantelBoost::SetOwner(VisTypedEngineObject_cl* owner) {
  // changeOwner receives the current m_owner and the new owner; the base class call comes after
  // it.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelBoost::placeSounds() {
  if (!m_owner)
    return;
  const hkvVec3& position = m_owner->GetPosition();
  // Both sound instances follow the owner's position, refreshed at the end of each update.
  for (VantelFMODEventInstance* sound : {m_chargeSound.GetPtr(), m_boostSound.GetPtr()}) {
    if (sound)
      sound->set3DAttributes(position, nullptr, nullptr);
  }
}

void VantelBoost::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  CI::addListener<VantelOnDieInterfaceCaller>(compound, this);
  // Properties are created on the compound if absent, so update can rely on them while attached.
  m_boost = CI::getOrCreateProperty<VantelBoostProperty>(compound);
  m_input = CI::getOrCreateProperty<VantelInputProperty>(compound);
  m_torvalen = CI::getOrCreateProperty<VantelTorvalenProperty>(compound);
}

void VantelBoost::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  // Clears the shared boost state so components still on the compound do not see a boost that no
  // longer runs; nulling the pointers makes update return early.
  if (m_boost) {
    m_boost->boosting = 0;
    m_boost->recharging = 0;
    m_boost->boostStarted = 0;
    m_boost->charge = 0.0f;
  }
  m_boost = nullptr;
  m_input = nullptr;
  m_torvalen = nullptr;
}

void VantelBoost::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
  if (VantelSoundManager* sounds = VantelSoundManager::sGlobalManager) {
    // Sound instances are made once and kept across repeated onStart calls until onStop releases
    // them.
    if (!mBoostChargeEvent.IsEmpty() && !m_chargeSound)
      m_chargeSound = sounds->createInstance(mBoostChargeEvent);
    if (!mBoostSoundEvent.IsEmpty() && !m_boostSound)
      m_boostSound = sounds->createInstance(mBoostSoundEvent);
  }
  // The particle needs an owner to attach to, and is created only once until onStop finishes it.
  if (vsParticleEffekt.IsEmpty() || !m_owner || m_particle)
    return;
  m_particleFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt);
  if (!m_particleFile)
    return;
  m_particle =
      m_particleFile->CreateParticleEffectInstance(m_owner->GetPosition(), hkvVec3(0.0f, 0.0f, 0.0f));
  if (!m_particle)
    return;
  // Created paused; startBoost unpauses it and stopBoost pauses it again.
  m_particle->SetPause(true);
  m_particle->AttachToParent(m_owner);
  m_particle->SetLocalOrientation(hkvVec3(0.0f, 0.0f, 0.0f));
}

void VantelBoost::onStop() {
  // Undoes onStart: no more ticks, sounds stopped and released, particle finished, so a later
  // onStart creates them afresh.
  Vantel::VantelCallback3.DeregisterCallback(this);
  for (VantelFMODEventInstance* sound : {m_chargeSound.GetPtr(), m_boostSound.GetPtr()}) {
    if (sound)
      sound->stop();
  }
  m_chargeSound = nullptr;
  m_boostSound = nullptr;
  if (m_particle) {
    m_particle->SetFinished();
    m_particle = nullptr;
  }
}

void VantelBoost::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vision::GetTimer()->GetTimeDifference());
}

void VantelBoost::onDie(int, int) {
  if (!m_owner)
    return;
  // Gone at the end of this call, not in the middle of it.
  VSmartPtr<VantelBoost> keep(this);
  m_owner->RemoveComponent(this);
}

void VantelBoost::startBoost() {
  m_boost->recharging = 0;
  m_boost->boosting = 1;
  // Set for one update only: the next update clears it before anything else.
  m_boost->boostStarted = 1;
  if (m_boostSound)
    m_boostSound->start();
  if (m_chargeSound)
    m_chargeSound->stop();
  if (m_particle)
    m_particle->SetPause(false);
}

void VantelBoost::stopBoost() {
  m_boost->boosting = 0;
  if (m_boostSound)
    m_boostSound->stop();
  // The charge sound resumes while recharging; boostStarted is left alone.
  if (m_chargeSound)
    m_chargeSound->start();
  if (m_particle)
    m_particle->SetPause(true);
}

// At dt 0.1, boosting drains 0.1 / 1.5 ≈ 0.067 a tick, so a full charge lasts 15 ticks. Recharging
// adds 0.1 / 4 = 0.025, so an empty charge needs about nine ticks to exceed 0.2 and 40 to refill.
void VantelBoost::update(float dt) {
  if (!m_boost || !m_input)
    return;
  const bool wanted = m_input->boostWanted != 0;
  // Without a torvalen property the boost is never blocked by it; with one, current must be above
  // 0.
  const bool hasTorvalen = !m_torvalen || m_torvalen->current > 0.0f;
  if (m_boost->boosting) {
    m_boost->boostStarted = 0;
    if (!wanted) {
      stopBoost();
    } else {
      // A boost time of 0 empties the charge at once.
      m_charge = mMaxBoostTime > 0.0f ? m_charge - dt / mMaxBoostTime : 0.0f;
      if (m_particle)
        m_particle->SetLocalOrientation(m_input->throttle < 0.0f ? hkvVec3(180.0f, 0.0f, 0.0f)
                                                                 : hkvVec3(0.0f, 0.0f, 0.0f));
      // Running out of charge or torvalen ends the boost and clamps the charge to 0.
      if (m_charge <= 0.0f || !hasTorvalen) {
        stopBoost();
        m_charge = 0.0f;
      }
    }
  } else {
    // A charge time of 0 refills at once.
    m_charge =
        mCompleteBoostChargeTime > 0.0f ? std::min(m_charge + dt / mCompleteBoostChargeTime, 1.0f) : 1.0f;
    // recharging stays 1 until the charge reaches 1.0, which the std::min clamp reaches exactly
    // after enough ticks.
    m_boost->recharging = m_charge < 1.0f ? 1 : 0;
    // m_boostReleased keeps a held button from restarting the boost: it must be let go for at
    // least one update after the boost ended.
    if (m_boostReleased && wanted && m_charge > mMinChargePercent && hasTorvalen)
      startBoost();
  }
  m_boost->charge = m_charge;
  // Recorded after the decision above, so the next update sees whether the button was up in this
  // one.
  m_boostReleased = !wanted;
  placeSounds();
}
