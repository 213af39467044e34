/*
 * Plays a skeletal animation on the entity that owns this component. SetOwner stops whatever this
 * component started, hands the new owner to the base class, and starts the configured sequence on
 * it when a name is set. Play asks VisAnimConfig_cl to start the sequence and keeps the returned
 * control in m_spControl. Stop pauses that control and halts the entity's animation config only
 * while this control is still the config's current one.
 */
#include "engine/scene/VAnimationComponent.h"

#include <cstdint>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(VAnimationComponent, IVObjectComponent, &gEngineModule)

namespace {
// Written ahead of the component's own fields; loading fails on any other value.
constexpr std::uint8_t kArchiveVersion = 1;
} // namespace

// Registers the three public fields by name with their editor defaults; the variable list parses
// the default strings such as "TRUE" and "1.0".
void VAnimationComponent::VAnimationComponent_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("AnimationName", &VAnimationComponent::AnimationName, "",
                  "Sequence of the entity's model that plays while the component is attached");
  vars->AddBool("Looped", &VAnimationComponent::Looped, "TRUE", "Starts over at the end");
  vars->AddFloat("Speed", &VAnimationComponent::Speed, "1.0", "Playback speed (negative plays backwards)");
}
V_REGISTER_VARIABLES(VAnimationComponent)

VAnimationComponent::~VAnimationComponent() {
  // Stops what this component started before it goes away.
  Stop();
}

VisBaseEntity_cl* VAnimationComponent::ownerEntity() const {
  // An owner of any other type, or no owner, gives nullptr; Play and Stop then leave the entity
  // untouched.
  return m_pOwner && m_pOwner->IsOfType(VisBaseEntity_cl::GetClassTypeId())
             ? static_cast<VisBaseEntity_cl*>(m_pOwner)
             : nullptr;
}

BOOL VAnimationComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!object || !object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    error = "VAnimationComponent can only be attached to entities";
    return FALSE;
  }
  return TRUE;
}

void VAnimationComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  // Stop runs while the old owner is still set, so ownerEntity still finds the old entity's
  // config; the stored sequence then restarts on the new owner.
  Stop();
  IVObjectComponent::SetOwner(owner);
  if (owner && !AnimationName.IsEmpty())
    Play(AnimationName, Looped != FALSE, Speed);
}

bool VAnimationComponent::Play(const char* sequence, bool looped, float speed) {
  VisBaseEntity_cl* entity = ownerEntity();
  // A null or empty name, or no entity, returns false and keeps any control already held.
  if (!entity || !sequence || !*sequence)
    return false;
  VisSkeletalAnimControl_cl* control =
      VisAnimConfig_cl::StartSkeletalAnimation(entity, sequence, looped ? VANIMCTRL_LOOP : 0u, speed);
  if (!control)
    return false;
  m_spControl = control;
  return true;
}

void VAnimationComponent::Stop() {
  if (!m_spControl)
    return;
  m_spControl->Pause();
  VisBaseEntity_cl* entity = ownerEntity();
  VisAnimConfig_cl* config = entity ? entity->GetAnimConfig() : nullptr;
  // If another animation has replaced this control on the config, that animation keeps playing.
  if (config && config->GetCurrentControl() == m_spControl.GetPtr())
    config->StopAnimation();
  m_spControl = nullptr;
}

void VAnimationComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Looped is written as a fixed 32-bit value.
    ar << kArchiveVersion << AnimationName << static_cast<std::int32_t>(Looped) << Speed;
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  if (version != kArchiveVersion) {
    ar.fail("VAnimationComponent: archive version %d is not %d", version, kArchiveVersion);
    return;
  }
  // Looped is assigned only after a clean read.
  std::int32_t looped = TRUE;
  ar >> AnimationName >> looped >> Speed;
  if (!ar.hasError())
    Looped = looped;
}
