/*
 * Implements two impact listeners that register with their entity's compound through the impact
 * interface caller on attach and unregister on detach. VantelDieOnImpact checks each impact
 * against its configured kind. On the first impact that counts, it marks itself dead, calls the
 * owner script's "OnDie" and then the compound's on-die listeners; later impacts and triggerDie do
 * nothing until m_died is cleared. VantelBumper pushes the other entity's rigid body along the
 * owner's rotated local direction, at most once per cool-down, then tells the script and starts an
 * optional animation. Both read their editor values from versioned archives.
 */
#include "combat/VantelDieOnImpact.h"

#include <cmath>

#include "combat/DamageType.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "vehicles/VantelHavokImpactSensor.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelDieOnImpact, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDieOnImpact)
VTYPE_IMPLEMENT(VantelBumper, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBumper)

namespace {
// Gives null when there is no script manager or no object, so callers skip script events with one
// check.
IVScriptInstance* scriptOf(VisTypedEngineObject_cl* object) {
  IVScriptManager* scripts = Vision::GetScriptManager();
  return scripts && object ? scripts->GetScriptInstance(object) : nullptr;
}
} // namespace

// Example: kind Dynamics with an impact that only hit static geometry gives false, and an unknown
// kind such as 3 never counts.
bool ImpactKind::counts(std::int32_t kind, bool staticMeshHit, bool entityHit) {
  switch (kind) {
  case Statics:
    return staticMeshHit;
  case Dynamics:
    return entityHit;
  case Both:
    return true;
  default:
    return false;
  }
}

// --- VantelDieOnImpact ---------------------------------------------------------------

void VantelDieOnImpact::VantelDieOnImpact_BuildVarList(VisVariableList_cl* vars) {
  vars->AddEnum("mImpactTyp", &VantelDieOnImpact::mImpactTyp, "Statics/Dynamics/Both", "Statics",
                "Welcher Impacttyp wird verwendet ?");
}

BOOL VantelDieOnImpact::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelDieOnImpact::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDieOnImpact::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  constexpr std::uint8_t kVersion = 0;
  if (ar.IsSaving()) {
    ar << kVersion << mImpactTyp;
    return;
  }
  // When readVersion refuses the version, loading stops and the editor value is left as it was.
  if (!VantelBaseComponent::readVersion(ar, kVersion, "einer", "VantelDieOnImpact", " Komponente"))
    return;
  // Read into a local and copied only if the archive reports no error, so a truncated archive
  // never leaves a half-read kind.
  std::int32_t kind = 0;
  ar >> kind;
  if (!ar.hasError())
    mImpactTyp = kind;
}

void VantelDieOnImpact::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
  // Fetched or created here so die() has a caller to notify; detach clears it, after which die()
  // only reaches the script.
  m_onDie = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
}

void VantelDieOnImpact::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
  m_onDie = nullptr;
}

void VantelDieOnImpact::onImpact(const VantelImpactInfo* impact) {
  // Null impacts and impacts after death are ignored, so only the first counting impact kills.
  if (m_died || !impact)
    return;
  if (!ImpactKind::counts(mImpactTyp, impact->staticMesh != nullptr, impact->otherEntity != nullptr))
    return;
  die();
}

void VantelDieOnImpact::triggerDie() {
  if (!m_died)
    die();
}

void VantelDieOnImpact::die() {
  // Set before the script and listeners run, so a re-entrant impact or triggerDie from them does
  // nothing.
  m_died = true;
  if (IVScriptInstance* script = scriptOf(m_owner))
    script->CallFunction("OnDie", "*");
  // The death is reported with DamageType::Any and no player source.
  if (m_onDie)
    m_onDie->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
}

// --- VantelBumper --------------------------------------------------------------------

void VantelBumper::VantelBumper_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mBumpStrength", &VantelBumper::mBumpStrength, "2000.0",
                 "Wie stark soll der andere Körper abgestoßen werden?");
  vars->AddFloat("mCoolDown", &VantelBumper::mCoolDown, "1.0",
                 "Wie viele Sekunden sollen zwischen 2 Bumps vergehen?");
  vars->AddString("mBumpAnimation", &VantelBumper::mBumpAnimation, "",
                  "Diese Animation wird beim Bumpen abgespielt", "dropdownlist(Animation)");
  vars->AddVector("mBumpDirection", &VantelBumper::mBumpDirection, "1.0/0.0/0.0",
                  "In welche Richtung (local Space) soll der Körper weggestoßen werden?");
}

BOOL VantelBumper::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  // Attaching is refused with a message unless the same object already carries an impact sensor.
  if (!object->Components().GetComponentOfType(VantelHavokImpactSensor::GetClassTypeId())) {
    error = "VantelBumper needs a VantelHavokImpactSensor Component on the same VantelBaseEntity.";
    return FALSE;
  }
  return TRUE;
}

void VantelBumper::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelBumper::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  constexpr std::uint8_t kVersion = 1;
  if (ar.IsSaving()) {
    // Cool-down comes first, unlike the editor list; loading must read the fields in this same
    // order.
    ar << kVersion << mCoolDown << mBumpStrength << mBumpAnimation << mBumpDirection;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kVersion, "eines", "VantelBumper", ""))
    return;
  float coolDown = 0.0f, strength = 0.0f;
  VString animation;
  hkvVec3 direction;
  ar >> coolDown >> strength >> animation >> direction;
  if (ar.hasError())
    return;
  // A loaded direction such as (2,0,0) becomes (1,0,0), so the push size comes from mBumpStrength
  // alone.
  direction.normalize(); // unchanged when it cannot be normalised
  mCoolDown = coolDown;
  mBumpStrength = strength;
  mBumpAnimation = animation;
  mBumpDirection = direction;
}

void VantelBumper::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelBumper::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelBumper::onImpact(const VantelImpactInfo* impact) {
  if (!impact || !m_owner)
    return;
  // With no timer the time is 0, and since m_lastBumpTime starts at 0, no bump passes unless the
  // cool-down is negative.
  const double now = Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
  // The negated comparison also blocks the bump when either value is NaN. Example: cool-down 1.0
  // and last bump at 10.0; at 10.8 the gap is too small, at 11.2 it passes.
  if (!(now - m_lastBumpTime > mCoolDown))
    return;
  if (!impact->otherEntity)
    return;
  // Entities without a rigid body, or whose body has no physics object yet, are skipped, and the
  // cool-down is not restarted.
  auto* body = impact->otherEntity->Components().GetComponentOfType<VantelHavokRigidBody>();
  if (!body || !body->GetHkRigidBody())
    return;
  // The local direction is turned into world space by the owner's rotation; with the defaults
  // (1,0,0) and 2000, an unrotated owner pushes with (2000,0,0).
  const hkvVec3 impulse = (m_owner->GetRotationMatrix() * mBumpDirection) * mBumpStrength;
  body->ApplyLinearImpulse(impulse);
  if (IVScriptInstance* script = scriptOf(m_owner))
    script->CallFunction("OnBump", "*v", impulse);
  if (!mBumpAnimation.IsEmpty())
    VisAnimConfig_cl::StartSkeletalAnimation(m_owner, mBumpAnimation, 0, 1.0f);
  // Restarted only after an applied bump, so skipped impacts do not delay the next one.
  m_lastBumpTime = now;
}
