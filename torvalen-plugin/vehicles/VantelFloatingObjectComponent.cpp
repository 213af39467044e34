/*
 * Two components that run on Vantel game callbacks. VantelFloatingObjectComponent registers on
 * VantelCallback4 in onStart. On each callback it steps with the engine timer's frame time: it
 * advances a phase, pulls the owner horizontally toward a target entity, and sets the owner's
 * height from a sine around the height it had at start. VantelOrientToVelocity registers on
 * VantelCallback3 and points its owner along the linear velocity of the VantelPhysicalProperty it
 * took from its compound. Both save a version byte followed by their tunables, and on load they
 * keep their old values when the archive reports an error.
 */
#include "vehicles/VantelFloatingObjectComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerManager.h"

VTYPE_IMPLEMENT(VantelFloatingObjectComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelFloatingObjectComponent)
VTYPE_IMPLEMENT(VantelOrientToVelocity, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelOrientToVelocity)

namespace {
// Each Serialize here writes this byte first, and on load readVersion is given it to compare
// against.
constexpr std::uint8_t kArchiveVersion = 0;
constexpr float kTwoPi = 6.2831853f;
} // namespace

// --- VantelFloatingObjectComponent -------------------------------------------------

void VantelFloatingObjectComponent::VantelFloatingObjectComponent_BuildVarList(VisVariableList_cl* vars) {
  using F = VantelFloatingObjectComponent;
  vars->AddFloat("mFloatSpeed", &F::mFloatSpeed, "0.6", "How fast do we hover up and down?");
  vars->AddFloat("mFloatFactor", &F::mFloatFactor, "3.0", "How far do we hover up and down?");
  vars->AddFloat("mDamping", &F::mDamping, "2.0", "How fast do we interpolate to the target?");
}

VantelFloatingObjectComponent::~VantelFloatingObjectComponent() {
  // The callback is dropped here as well as in onStop, so a component destroyed without onStop is
  // not called afterwards.
  Vantel::VantelCallback4.DeregisterCallback(this);
}

BOOL VantelFloatingObjectComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelFloatingObjectComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelFloatingObjectComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mFloatSpeed << mDamping << mFloatFactor;
    return;
  }
  // If readVersion fails, the method returns and every tunable keeps its current value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelFloatingObjectComponent",
                                        " Komponente"))
    return;
  // The values are read into locals so that a partly failed read never reaches the members; they
  // are assigned only after the whole read succeeds.
  float speed = 0.6f, damping = 2.0f, factor = 3.0f;
  ar >> speed >> damping >> factor;
  if (ar.hasError())
    return;
  mFloatSpeed = speed;
  mDamping = damping;
  mFloatFactor = factor;
}

VisBaseEntity_cl* VantelFloatingObjectComponent::findTarget() {
  // The cached target is reused until the engine flags it for removal, which is how a replaced
  // buggy is noticed.
  if (m_target && !m_target->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return m_target;
  if (m_player == PlayerNumber::Player1 || m_player == PlayerNumber::Player2) {
    VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
    // Without a player manager the target stays null; step then skips the drift and tries again on
    // the next frame.
    m_target = players ? players->getPlayerEntity(static_cast<PlayerNumber::Enum>(m_player)) : nullptr;
  } else {
    // Any other m_player, including the default -1, searches by key each time the cache is empty
    // or stale; if nothing is found the result is null.
    m_target = Vision::Game.SearchEntity("buggy");
  }
  return m_target;
}

void VantelFloatingObjectComponent::followPlayer(int player) {
  m_player = player;
  // The cache is cleared so findTarget does not hand back the previous player's entity.
  m_target = nullptr;
  findTarget();
}

void VantelFloatingObjectComponent::onStart() {
  Vantel::VantelCallback4.RegisterCallback(this);
  m_target = nullptr;
  findTarget();
  m_phase = 0.0f;
  // Later steps always set z relative to this captured height, so any vertical move made elsewhere
  // is overwritten on the next step.
  m_baseHeight = m_owner ? m_owner->GetPosition().z : 0.0f;
}

void VantelFloatingObjectComponent::onStop() {
  Vantel::VantelCallback4.DeregisterCallback(this);
  m_target = nullptr;
}

void VantelFloatingObjectComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback4)
    return;
  IVTimer* timer = Vision::GetTimer();
  // With no timer, dt is 0: the phase and the horizontal position stay put, but z is still
  // rewritten.
  step(timer ? timer->GetTimeDifference() : 0.0f);
}

void VantelFloatingObjectComponent::step(float dt) {
  // A frame of 0.8 s or longer is skipped entirely; the negated comparison also skips a NaN dt.
  if (!m_owner || !(dt < 0.8f))
    return;
  if (m_phase >= 360.0f)
    m_phase = std::fmod(m_phase, kTwoPi);
  // Example: dt 0.016 with speed 0.6 adds 0.24 rad, which is 15 rad/s, so one bob takes about 0.42
  // s.
  m_phase += dt * mFloatSpeed * 25.0f;
  hkvVec3 position = m_owner->GetPosition();
  if (VisBaseEntity_cl* target = findTarget()) {
    // Zeroing z keeps the drift horizontal; the height comes only from the sine below.
    hkvVec3 gap = target->GetPosition() - position;
    gap.z = 0.0f;
    // Never past the buggy, however long the frame.
    position += gap * std::clamp(dt * mDamping, 0.0f, 1.0f);
  }
  // With factor 3 and a base height of 100, z swings between 97 and 103.
  position.z = mFloatFactor * std::sin(m_phase) + m_baseHeight;
  m_owner->SetPosition(position);
}

// --- VantelOrientToVelocity ----------------------------------------------------------

void VantelOrientToVelocity::VantelOrientToVelocity_BuildVarList(VisVariableList_cl* vars) {
  // mOffset is applied with IncOrientation right after each SetDirection in the tick.
  vars->AddVector("mOffset", &VantelOrientToVelocity::mOffset, "0/0/0",
                  "Offset zur eigentlichen Flugrichtung (yaw, pitch, roll) in Grad");
}

VantelOrientToVelocity::~VantelOrientToVelocity() {
  // Deregistering here too prevents callbacks to a destroyed component that never got onStop.
  Vantel::VantelCallback3.DeregisterCallback(this);
}

BOOL VantelOrientToVelocity::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelOrientToVelocity::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelOrientToVelocity::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mOffset;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelOrientToVelocity", " Komponente"))
    return;
  hkvVec3 offset;
  // The offset is assigned only if the read succeeded; otherwise the previous mOffset stays.
  ar >> offset;
  if (!ar.hasError())
    mOffset = offset;
}

void VantelOrientToVelocity::attachToCompound(VantelCompoundInterface* compound) {
  // If no property comes back, m_physical stays null and the tick does nothing; detachFromCompound
  // clears it again.
  m_physical = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(compound);
  if (m_physical)
    m_physical->requested = 1;
}

void VantelOrientToVelocity::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelOrientToVelocity::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelOrientToVelocity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback3 || !m_physical || !m_owner)
    return;
  const hkvVec3 v = m_physical->linearVelocity;
  const float s = v.getLength();
  // Speeds of 1 or less leave the orientation alone; this also avoids dividing by zero and skips
  // NaN.
  if (!(s > 1.0f))
    return;
  // Example: v = (3, 4, 0) gives s = 5, so the direction is (0.6, 0.8, 0).
  m_owner->SetDirection(v / s);
  m_owner->IncOrientation(mOffset);
}
