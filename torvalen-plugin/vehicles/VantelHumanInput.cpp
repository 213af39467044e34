/*
 * Feeds one unit from the input manager. While started, each VantelCallback3 tick copies the
 * player's block into the unit's input property, clears fire during the lock time, and turns the
 * fire values into trigger and release calls on the shot caller. attachToCompound has to come
 * first, because update does nothing without the input property. The two held flags carry the
 * previous tick's fire state, so a release goes out only on the tick fire drops.
 */
#include "vehicles/VantelHumanInput.h"

#include "engine/Vision.h"
#include "engine/input/VisKey_cl.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPlayerProperty.h"
#include "vehicles/VantelInputManager.h"

VTYPE_IMPLEMENT(VantelHumanInput, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHumanInput)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// Held, secondary fire is suppressed (the engine's key code 27).
constexpr int kSecondaryFireBlockKey = 27;
} // namespace

void VantelHumanInput::VantelHumanInput_BuildVarList(VisVariableList_cl*) {}

VantelHumanInput::~VantelHumanInput() {
  // Deregistering here as well covers a component destroyed while still started, so the callback
  // list is left without a pointer to it.
  Vantel::VantelCallback3.DeregisterCallback(this);
}

BOOL VantelHumanInput::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // Both checks must pass: the engine's own attach rules first, then the framework's check with
  // this class's type id and name.
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), "HumanInput", error);
}

void VantelHumanInput::SetOwner(VisTypedEngineObject_cl* owner) {
  // The framework's owner bookkeeping runs before the engine base stores the new owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHumanInput::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelHumanInput", " Komponente");
}

void VantelHumanInput::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelHumanInput::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelHumanInput::attachToCompound(VantelCompoundInterface* compound) {
  // Each lookup creates the property or caller when the compound has none yet.
  m_input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
  m_player = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
  m_triggerShot =
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
}

void VantelHumanInput::detachFromCompound(VantelCompoundInterface* compound) {
  // Clearing the values left behind stops the unit from driving, firing or boosting on its last
  // input once nothing feeds it. Without a compound the pointers are only dropped.
  if (compound && m_input) {
    m_input->boostWanted = 0;
    m_input->primaryFire = 0;
    m_input->secondaryFire = 0;
    m_input->shareRequest = 0;
    m_input->steering = 0.0f;
    m_input->throttle = 0.0f;
  }
  m_input = nullptr;
  m_player = nullptr;
  m_triggerShot = nullptr;
}

void VantelHumanInput::OnHandleCallback(IVisCallbackDataObject_cl*) {
  update();
}

void VantelHumanInput::update() {
  // Before attachToCompound there is nothing to feed. The manager pointer is also tested, because
  // GlobalManager dereferences it unchecked.
  if (!m_input || !VantelInputManager::sGlobalManager)
    return;
  // Without a player property, number 0 is asked for. getInputState maps numbers 0..4 through
  // playerToBlock, and any other number gives the combined block.
  const int player = m_player ? m_player->playerNumber : 0;
  const PlayerInputState& block = VantelInputManager::GlobalManager().getInputState(player);
  m_input->steering = block.steering;
  m_input->throttle = block.throttle;
  // Block values are floats, and any nonzero value counts as pressed.
  m_input->boostWanted = block.boost != 0.0f;
  m_input->primaryFire = block.fire != 0.0f;
  // Secondary fire is dropped while key 27 is held, whatever the block says.
  m_input->secondaryFire = block.secondaryFire != 0.0f && !Vision::Key.IsPressed(kSecondaryFireBlockKey);
  m_input->shareRequest = block.shareRequest != 0.0f;

  // The lock starts at FireLockTime and counts down by the frame time. With 0.1 s frames, fire is
  // cleared on about the first four ticks. On the tick the timer reaches zero or below, it is
  // clamped to 0 and fire passes, and from then on this branch is skipped.
  if (m_fireLockTime > 0.0f) {
    m_fireLockTime -= Vision::GetTimer()->GetTimeDifference();
    if (m_fireLockTime > 0.0f) {
      m_input->primaryFire = 0;
      m_input->secondaryFire = 0;
    } else {
      m_fireLockTime = 0.0f;
    }
  }

  // These are read after the lock, so on a locked tick both are false and neither a trigger nor a
  // release is sent.
  const bool primary = m_input->primaryFire != 0;
  const bool secondary = m_input->secondaryFire != 0;
  // The trigger is called on every tick fire is held, not only the first. A release is called only
  // on the first tick after a held one. Slot 0 is primary fire, slot 1 secondary.
  if (m_triggerShot) {
    if (primary)
      m_triggerShot->callTriggerShot(0);
    else if (m_primaryFireHeld)
      m_triggerShot->callReleaseShot(0);
    if (secondary)
      m_triggerShot->callTriggerShot(1);
    else if (m_secondaryFireHeld)
      m_triggerShot->callReleaseShot(1);
  }
  // Kept even without a caller, for the next tick's release check.
  m_primaryFireHeld = primary;
  m_secondaryFireHeld = secondary;
}
