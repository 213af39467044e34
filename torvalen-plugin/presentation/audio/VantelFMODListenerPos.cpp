/*
 * Moves the sound system's listener with its owner. After onStart, the component handles the sound
 * manager's per-frame update. It takes the owner's position, a velocity from the change in
 * position, the owner's x axis as forward, and the manager's listenerUp vector, and hands them to
 * the event system as listener 0.
 */
#include "presentation/audio/VantelFMODListenerPos.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "presentation/audio/VantelSoundManager.h"
#include "sound/EventSystem.h"

VTYPE_IMPLEMENT(VantelFMODListenerPos, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelFMODListenerPos)

namespace {
// This component stores nothing but the version, so the archive holds only this byte.
constexpr std::uint8_t kArchiveVersion = 0;

snd::Vector toVector(const hkvVec3& v) {
  return snd::Vector{v.x, v.y, v.z};
}
} // namespace

// The component has no editable variables.
void VantelFMODListenerPos::VantelFMODListenerPos_BuildVarList(VisVariableList_cl*) {}

VantelFMODListenerPos::~VantelFMODListenerPos() {
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
}

BOOL VantelFMODListenerPos::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelFMODListenerPos::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelFMODListenerPos::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // serializeVersion writes the version byte when saving and checks it when loading.
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelFMODListenerPos", " Komponente");
}

void VantelFMODListenerPos::onStart() {
  VantelSoundManager::OnSoundUpdate.RegisterCallback(this);
}

void VantelFMODListenerPos::onStop() {
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(this);
}

void VantelFMODListenerPos::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // A frame time of zero or less skips the update, so no velocity is derived from a zero time
  // step.
  const float dt = Vision::GetTimer()->GetTimeDifference();
  VantelSoundManager* sound = VantelSoundManager::sGlobalManager;
  if (!m_ownerEntity || dt <= 0.0f || !sound)
    return;
  const hkvVec3& position = m_ownerEntity->GetPosition();
  // The velocity comes from the position change since the previous update.
  const hkvVec3 velocity = m_velocity.update(position, dt);
  if (snd::EventSystem* events = sound->getEventSystem()) {
    snd::Vector p = toVector(position);
    snd::Vector v = toVector(velocity);
    // Column 0 of the rotation matrix, the owner's x axis, serves as the listener's forward
    // direction.
    snd::Vector forward = toVector(m_ownerEntity->GetRotationMatrix().getColumn(0));
    snd::Vector up = toVector(sound->listenerUp);
    // Listener index 0 is the only listener this component sets.
    events->set3DListenerAttributes(0, &p, &v, &forward, &up);
  }
}
