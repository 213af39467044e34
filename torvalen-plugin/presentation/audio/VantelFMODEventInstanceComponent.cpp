/*
 * Plays one sound event at its owner's position. onStart creates the event instance through the
 * global sound manager and subscribes to the manager's per-frame sound update. Each update then
 * passes the owner's position, and a velocity derived from its movement, to the instance. The
 * script-facing methods forward to the instance and do nothing while there is none. onStop drops
 * the instance and unsubscribes.
 */
#include "presentation/audio/VantelFMODEventInstanceComponent.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"

VTYPE_IMPLEMENT(VantelFMODEventInstanceComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelFMODEventInstanceComponent)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

// Exposes the event path to the editor as a string variable, chosen from a dropdown of sound
// events.
void VantelFMODEventInstanceComponent::VantelFMODEventInstanceComponent_BuildVarList(
    VisVariableList_cl* vars) {
  vars->AddString("mEventIdentifier", &VantelFMODEventInstanceComponent::mEventIdentifier, "",
                  "Der komplette FMOD Event Pfad (z.b. group1/group2/myevent)", "dropdown(FMODEvent)");
}

VantelFMODEventInstanceComponent::~VantelFMODEventInstanceComponent() {
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
}

// Attaching is allowed or refused by the shared check in VantelBaseComponent, which fills in the
// error text.
BOOL VantelFMODEventInstanceComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

// The base component is told first, with m_ownerEntity, which the sound update later reads. The
// engine's own owner handling follows.
void VantelFMODEventInstanceComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

// Archive layout: a version byte followed by the event path. On load the path is read only when
// readVersion accepts the stored version.
void VantelFMODEventInstanceComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion;
    ar << mEventIdentifier;
  } else if (VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer",
                                              "VantelFMODEventInstanceComponent", " Komponente")) {
    ar >> mEventIdentifier;
  }
}

void VantelFMODEventInstanceComponent::onStart() {
  // An empty path or a missing manager leaves the component without an instance. Every control
  // call then does nothing.
  if (!mEventIdentifier.IsEmpty() && VantelSoundManager::sGlobalManager)
    m_instance = VantelSoundManager::sGlobalManager->createInstance(mEventIdentifier);
  // The subscription is made even without an instance; OnHandleCallback returns early in that
  // case.
  VantelSoundManager::OnSoundUpdate.RegisterCallback(this);
}

void VantelFMODEventInstanceComponent::onStop() {
  // Dropping the reference lets the instance go. The instance's destructor stops and releases its
  // event.
  m_instance = nullptr;
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
}

void VantelFMODEventInstanceComponent::setEventIdentifier(const char* path) {
  mEventIdentifier = path;
  // Without an instance only the path changes, and it takes effect at the next onStart.
  if (m_instance && VantelSoundManager::sGlobalManager)
    m_instance = VantelSoundManager::sGlobalManager->createInstance(mEventIdentifier);
}

void VantelFMODEventInstanceComponent::start() {
  if (m_instance)
    m_instance->start();
}

void VantelFMODEventInstanceComponent::stop() {
  if (m_instance)
    m_instance->stop();
}

void VantelFMODEventInstanceComponent::pause() {
  if (m_instance)
    m_instance->pause();
}

void VantelFMODEventInstanceComponent::unPause() {
  if (m_instance)
    m_instance->unPause();
}

void VantelFMODEventInstanceComponent::setVolume(float volume) {
  if (m_instance)
    m_instance->setVolume(volume);
}

void VantelFMODEventInstanceComponent::setPitch(float pitch) {
  if (m_instance)
    m_instance->setPitch(pitch);
}

void VantelFMODEventInstanceComponent::setParameter(const char* name, float value) {
  if (m_instance)
    m_instance->setParameter(name, value);
}

// Runs once per frame, from the manager's frameUpdate, before the sound system updates.
void VantelFMODEventInstanceComponent::OnHandleCallback(IVisCallbackDataObject_cl*) {
  if (!m_instance || !m_ownerEntity)
    return;
  const hkvVec3& position = m_ownerEntity->GetPosition();
  // The velocity is derived from this position and the previous one over the frame time.
  hkvVec3 velocity = m_velocity.update(position, Vision::GetTimer()->GetTimeDifference());
  // The middle argument (orientation) is left out, so only position and velocity are set.
  m_instance->set3DAttributes(position, nullptr, &velocity);
}
