/*
 * Runs a vehicle's engine sound. onStart creates the engine event silent, starts it and fades it
 * in. attachToCompound fetches the chassis, input and torvalen properties that shape the sound,
 * and subscribes to the compound's death notification. Every sound update sets position, velocity,
 * the fade volume and the "speed" and "load" parameters, and gives the optional second event the
 * same position and speed. Pause and unpause events pause both events. A death removes the
 * component from its owner.
 */
#include "presentation/audio/VantelMotorSoundComponent.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "vehicles/VantelChassisInfoProperty.h"

VTYPE_IMPLEMENT(VantelMotorSoundComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelMotorSoundComponent)

namespace {
// Version 1 adds mSpeedHigh after the sound path; loading compares the stored version with this
// one.
constexpr std::uint8_t kArchiveVersion = 1;
// Equal to 1/3.6, it converts km/h to m/s: 120 km/h becomes about 33.33 m/s.
constexpr float KMH_TO_MS = 0.2777778f;
constexpr float FADE_IN_SECONDS = 3.0f;
} // namespace

void VantelMotorSoundComponent::VantelMotorSoundComponent_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("mEngineSoundIdentifier", &VantelMotorSoundComponent::mEngineSoundIdentifier, "",
                  "Der Sound aus dem FMOD Projekt", "dropdown(FMODEvent)");
  vars->AddFloat("mSpeedHigh", &VantelMotorSoundComponent::mSpeedHigh, "120", "Vollgas (ohne Boost, in kmh)");
}

// The blender's time is set once. Each onStart then blends the volume from 0 to 1 over that time.
VantelMotorSoundComponent::VantelMotorSoundComponent() {
  m_fade.setTime(FADE_IN_SECONDS);
}

VantelMotorSoundComponent::~VantelMotorSoundComponent() {
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
  Vantel::VantelOnPause.DeregisterCallback(this);
  Vantel::VantelOnUnPause.DeregisterCallback(this);
}

BOOL VantelMotorSoundComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelMotorSoundComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelMotorSoundComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion;
    ar << mEngineSoundIdentifier << mSpeedHigh;
  } else if (VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelMotorSoundComponent",
                                              " Komponente")) {
    ar >> mEngineSoundIdentifier >> mSpeedHigh;
  }
}

// The properties are created on the compound if it does not have them yet, so the three pointers
// are set after attaching.
void VantelMotorSoundComponent::attachToCompound(VantelCompoundInterface* compound) {
  m_chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
  m_input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
  m_torvalen = VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(compound);
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

// The listener is removed before the pointers are cleared, so no death notice reaches a
// half-detached component.
void VantelMotorSoundComponent::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  m_chassis = nullptr;
  m_input = nullptr;
  m_torvalen = nullptr;
}

void VantelMotorSoundComponent::onStart() {
  // createInstance returns an instance even when the event could not be loaded, so the calls below
  // are made either way.
  if (!mEngineSoundIdentifier.IsEmpty() && VantelSoundManager::sGlobalManager) {
    m_engine = VantelSoundManager::sGlobalManager->createInstance(mEngineSoundIdentifier);
    // Starting at volume 0 and resetting the fade to 0 avoids a jump in volume at spawn. The sound
    // update then raises the volume through the blender.
    m_engine->setVolume(0.0f);
    m_engine->start();
    m_fade.setTo(0.0f);
    m_fade.blendToOne();
  }
  VantelSoundManager::OnSoundUpdate.RegisterCallback(this);
  Vantel::VantelOnPause.RegisterCallback(this);
  Vantel::VantelOnUnPause.RegisterCallback(this);
}

void VantelMotorSoundComponent::onStop() {
  // Releasing both references lets instances that no one else holds go; their destructors stop and
  // release the events.
  m_engine = nullptr;
  m_additional = nullptr;
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
  Vantel::VantelOnPause.DeregisterCallback(this);
  Vantel::VantelOnUnPause.DeregisterCallback(this);
}

// Removing itself from the owner is how the engine sound ends when the vehicle dies.
void VantelMotorSoundComponent::onDie(int, int) {
  // The engine sound ends with the component.
  if (m_ownerEntity)
    m_ownerEntity->RemoveComponent(this);
}

void VantelMotorSoundComponent::addAdditionalSound(VantelFMODEventInstance* instance) {
  m_additional = instance;
}

void VantelMotorSoundComponent::removeAdditionalSound() {
  m_additional = nullptr;
}

void VantelMotorSoundComponent::soundUpdate() {
  if ((!m_engine && !m_additional) || !m_ownerEntity)
    return;
  const float dt = Vision::GetTimer()->GetTimeDifference();
  const hkvVec3& position = m_ownerEntity->GetPosition();
  hkvVec3 velocity = m_velocity.update(position, dt);
  // Full speed in m/s. Without a chassis, or with a full speed of 0 or less, the speed parameter
  // is 0, which avoids dividing by zero.
  const float fullSpeed = mSpeedHigh * KMH_TO_MS;
  // For example, mSpeedHigh 120 gives about 33.33 m/s, so a chassis speed of 16.67 gives 0.5.
  // Boost above full speed gives values above 1, which are not clamped.
  const float speed = m_chassis && fullSpeed > 0.0f ? m_chassis->speed / fullSpeed : 0.0f;
  if (m_engine) {
    // The fade advances only while an engine event exists; its factor is the engine volume.
    m_fade.update(dt);
    m_engine->setVolume(m_fade.getFactor());
    m_engine->set3DAttributes(position, nullptr, &velocity);
    m_engine->setParameter("speed", speed);
    // "load" follows the throttle only while the torvalen amount is above 0 and input is present.
    // Otherwise it is 0.
    const bool hasTorvalen = m_torvalen && m_torvalen->current > 0.0f;
    m_engine->setParameter("load", hasTorvalen && m_input ? m_input->throttle : 0.0f);
  }
  if (m_additional) {
    // The second event gets position, velocity and speed, but neither the fade nor "load".
    m_additional->set3DAttributes(position, nullptr, &velocity);
    m_additional->setParameter("speed", speed);
  }
}

// One handler serves three callbacks; the sender tells them apart.
void VantelMotorSoundComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VisCallback_cl* sender = data ? data->m_pSender : nullptr;
  if (sender == &VantelSoundManager::OnSoundUpdate) {
    soundUpdate();
  } else if (sender == &Vantel::VantelOnPause || sender == &Vantel::VantelOnUnPause) {
    const bool pause = sender == &Vantel::VantelOnPause;
    // The loop runs over both slots and skips the empty ones, so the engine and the second event
    // are paused or resumed together.
    for (VantelFMODEventInstance* instance : {m_engine.GetPtr(), m_additional.GetPtr()}) {
      if (instance)
        pause ? instance->pause() : instance->unPause();
    }
  }
}
