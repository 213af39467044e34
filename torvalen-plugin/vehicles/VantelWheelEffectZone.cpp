/*
 * Applies a ground zone's settings to the vehicles that its sibling trigger box reports. onStart
 * loads the particle effect file and registers for the box's enter and leave callbacks.
 * OnHandleCallback then picks apply or reset, and act sets the chassis and vehicle damping, swaps
 * the drive-through sound and walks the child objects down to the wheels. releaseBox, shared by
 * onStart, onStop and the destructor, deregisters before it drops the box, so a restart never
 * registers twice.
 */
#include "vehicles/VantelWheelEffectZone.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelHelper.h"
#include "framework/VantelTriggerBox.h"
#include "presentation/audio/VantelMotorSoundComponent.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelHavokChassis.h"
#include "vehicles/VantelHavokWheelComponent.h"
#include "vehicles/VantelhkpVehicleInstance.h"

VTYPE_IMPLEMENT(VantelWheelEffectZone, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelWheelEffectZone)

namespace {
// Written first on save; on load, readVersion checks it before any field is read.
constexpr std::uint8_t kArchiveVersion = 4;
}

void VantelWheelEffectZone::VantelWheelEffectZone_BuildVarList(VisVariableList_cl* vars) {
  using Z = VantelWheelEffectZone;
  vars->AddString("mParticleEffectFileName", &Z::mParticleEffectFileName, "", "Partikeleffekt für die Räder",
                  "filepicker(.xml)");
  vars->AddString("mDriveThroughSound", &Z::mDriveThroughSound, "",
                  "Wenn die durchfahrende Entity eine Motorsoundkomponente hat, dann wird dieser Sound dort "
                  "zusätzlich eingetragen (damit er auch von der geschwindigkeit abhängig sein kann)",
                  "dropdown(FMODEvent)");
  vars->AddFloat("mFrictionFactor", &Z::mFrictionFactor, "1.0",
                 "Die Reifen bekommen diesen Frictionfaktor aufgedrückt (unter 1: weniger friction -> eis; über 1: "
                 "mehr friction -> gummi; genau 1: keine änderung)");
  vars->AddFloat("mAdditionalLinearDamping", &Z::mAdditionalLinearDamping, "0.0",
                 "Der Rigidbody bekommt zusätzlich dieses LinearDamping. Damit bremst das Fahrzeug in der zone "
                 "stärker ab");
  vars->AddBool("mSetValuesOnEnter", &Z::mSetValuesOnEnter, "TRUE",
                "Sollen beim reinfahren die oben definierten Werte gesetzt werden?");
  vars->AddBool("mResetValuesOnLeave", &Z::mResetValuesOnLeave, "TRUE",
                "Sollen beim rausfahren die Werte zurückgesetzt werden?");
}

VantelWheelEffectZone::~VantelWheelEffectZone() {
  releaseBox();
  m_effectFile = nullptr;
}

BOOL VantelWheelEffectZone::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  // The trigger box must already be on the object, since onStart takes the enter and leave
  // callbacks from it.
  if (!object->Components().GetComponentOfType(VantelTriggerBox::GetClassTypeId())) {
    error = "VantelWheelEffectZone needs a VantelTriggerBox on the same VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

void VantelWheelEffectZone::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelWheelEffectZone::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The BOOL flags are written as 32-bit ints, matching the int32 locals that the load reads
    // them into.
    ar << kArchiveVersion << mParticleEffectFileName << mDriveThroughSound << mFrictionFactor
       << mAdditionalLinearDamping << static_cast<std::int32_t>(mSetValuesOnEnter)
       << static_cast<std::int32_t>(mResetValuesOnLeave);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelWheelEffectZone", ""))
    return;
  // Reading into defaulted locals leaves the fields unchanged when the archive fails part way; the
  // fields are set only after the error check.
  VString effect, sound;
  float friction = 1.0f, damping = 0.0f;
  std::int32_t onEnter = TRUE, onLeave = TRUE;
  ar >> effect >> sound >> friction >> damping >> onEnter >> onLeave;
  if (ar.hasError())
    return;
  mParticleEffectFileName = effect;
  mDriveThroughSound = sound;
  mFrictionFactor = friction;
  mAdditionalLinearDamping = damping;
  mSetValuesOnEnter = onEnter;
  mResetValuesOnLeave = onLeave;
}

void VantelWheelEffectZone::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  if (!mParticleEffectFileName.IsEmpty())
    VantelHelper::addParticleEffectDependenciesToResources(mParticleEffectFileName, snapshot);
}

void VantelWheelEffectZone::releaseBox() {
  // Returns at once when there is no box, so repeated calls do nothing.
  if (!m_box)
    return;
  m_box->enterCallback.DeregisterCallback(this);
  m_box->leaveCallback.DeregisterCallback(this);
  m_box = nullptr;
}

void VantelWheelEffectZone::onStart() {
  if (!mParticleEffectFileName.IsEmpty())
    m_effectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffectFileName);
  // Releasing first keeps a second onStart from registering this handler twice on one box.
  releaseBox();
  // Without an owner or a trigger box, OnHandleCallback returns at once and the zone does nothing.
  m_box = m_owner ? m_owner->Components().GetComponentOfType<VantelTriggerBox>() : nullptr;
  if (m_box) {
    m_box->enterCallback.RegisterCallback(this);
    m_box->leaveCallback.RegisterCallback(this);
  }
}

void VantelWheelEffectZone::onStop() {
  m_effectFile = nullptr;
  releaseBox();
}

void VantelWheelEffectZone::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || !m_box)
    return;
  // One handler serves both callbacks of the box; the sender tells enter from leave, and any other
  // sender is ignored.
  const bool enter = data->m_pSender == &m_box->enterCallback;
  if (!enter && data->m_pSender != &m_box->leaveCallback)
    return;
  // In the editor, the zone acts only while the game is being played there.
  if (Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME)
    return;
  const bool apply = enter && mSetValuesOnEnter;
  const bool reset = !enter && mResetValuesOnLeave;
  if (!apply && !reset)
    return;
  // The data of both callbacks is read as a VantelBaseEntityDataObject naming the vehicle that
  // entered or left.
  act(static_cast<VantelBaseEntityDataObject*>(data)->mEntity.GetPtr(), apply);
}

void VantelWheelEffectZone::act(VisTypedEngineObject_cl* entity, bool apply) {
  if (!entity || entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  auto* chassis = entity->Components().GetComponentOfType<VantelHavokChassis>();
  if (!chassis)
    return;
  // Leave writes 0, not an earlier value, so any extra damping is cleared whichever zone set it.
  const float damping = apply ? mAdditionalLinearDamping : 0.0f;
  chassis->extraLinearDamping = damping;
  // The vehicle instance adds extraLinearDamping to its own damping in each physics step.
  if (VantelhkpVehicleInstance* vehicle = chassis->getVehicle())
    vehicle->extraLinearDamping = damping;

  // Only acts when the zone names a sound: leave removes the motor's additional sound, while enter
  // creates an instance, starts it when it has an event and adds it.
  if (!mDriveThroughSound.IsEmpty()) {
    if (auto* motor = entity->Components().GetComponentOfType<VantelMotorSoundComponent>()) {
      if (!apply) {
        motor->removeAdditionalSound();
      } else if (VantelSoundManager::sGlobalManager) {
        VSmartPtr<VantelFMODEventInstance> sound =
            VantelSoundManager::sGlobalManager->createInstance(mDriveThroughSound);
        if (sound) {
          if (sound->getEvent())
            sound->start();
          motor->addAdditionalSound(sound);
        }
      }
    }
  }
  if (entity->IsOfType(VisObject3D_cl::GetClassTypeId()))
    visitWheels(static_cast<VisObject3D_cl*>(entity), apply);
}

void VantelWheelEffectZone::visitWheels(VisObject3D_cl* object, bool apply) {
  // Depth-first: a child without a wheel component is searched below, while a child with one is
  // not descended further.
  for (int i = 0; i < object->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object->GetChild(i);
    if (!child)
      continue;
    auto* wheel = child->Components().GetComponentOfType<VantelHavokWheelComponent>();
    if (!wheel) {
      visitWheels(child, apply);
      continue;
    }
    if (apply) {
      applyTo(child, wheel);
    } else {
      // Friction 1 is what the editor text calls no change.
      wheel->frictionMultiplier = 1.0f;
      wheel->restoreOwnDustEffect();
    }
  }
}

void VantelWheelEffectZone::applyTo(VisObject3D_cl* wheelEntity, VantelHavokWheelComponent* wheel) {
  wheel->frictionMultiplier = mFrictionFactor;
  // Without a loaded effect file, the wheel keeps its own dust effect.
  if (!m_effectFile) {
    wheel->restoreOwnDustEffect();
    return;
  }
  // The effect starts at the bottom of the wheel: a wheel at z 1.0 with radius 0.4 gives z 0.6.
  const hkvVec3 at = wheelEntity->GetPosition() - hkvVec3(0.0f, 0.0f, wheel->mRadius);
  // Left wheels get 180 in the first orientation component; right wheels get none.
  const hkvVec3 turn = wheel->mSide == VantelHavokWheelComponent::Left ? hkvVec3(180.0f, 0.0f, 0.0f) : hkvVec3();
  VisParticleEffect_cl* effect = m_effectFile->CreateParticleEffectInstance(at, turn, 1.0f, 0);
  if (!effect)
    return;
  effect->SetRemoveWhenFinished(true);
  wheel->replaceDustEffect(effect);
}
