/*
 * Holds two impact listeners that share a linear map from impact strength to damage.
 * VantelDamageOnImpact damages the other unit in a collision, at most once per DamageInterval,
 * names the ramming player as the source, and plays a sound at most once per SoundInterval.
 * VantelDamageSelfOnImpact damages its own compound through a take-damage caller fetched at attach
 * time, filtered by the kind of impact. Both listen for impacts between attachToCompound and
 * detachFromCompound, and both load editor values from a version-1 archive only after a complete
 * read.
 */
#include "combat/VantelDamageOnImpact.h"

#include "combat/DamageType.h"
#include "combat/VantelDieOnImpact.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelDamageOnImpact, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageOnImpact)
VTYPE_IMPLEMENT(VantelDamageSelfOnImpact, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageSelfOnImpact)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;

// Without an engine timer the time reads 0, which keeps every later interval check below its
// limit.
double now() {
  return Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
}

// The impact thresholds and damages shared by both editor tables.
template <class C> void addImpactVariables(VisVariableList_cl* vars) {
  vars->AddFloat("mMinImpact", &C::mMinImpact, "10.0",
                 "Der minimale Impact, bei dem überhaupt Schaden gemacht wird");
  vars->AddFloat("mMaxImpact", &C::mMaxImpact, "30.0", "Bei diesem Impact ist der Schaden Maximal.");
  vars->AddFloat("mMinDamage", &C::mMinDamage, "0.0", "Der Schaden, der bei MinImpact gemacht wird.");
  vars->AddFloat("mMaxDamage", &C::mMaxDamage, "20.0", "Der Schaden, der bei MaxImpact gemacht wird.");
}
} // namespace

// With the defaults 10, 30, 0 and 20, strength 25 gives t = 15/20 = 0.75 and damage 15; strength 5
// gives minDamage and strength 40 gives maxDamage.
float VantelDamageOnImpact::damageFromStrength(float strength, float minImpact, float maxImpact,
                                               float minDamage, float maxDamage) {
  float t = 1.0f;
  // Equal thresholds leave t at 1, which yields maxDamage and avoids dividing by zero.
  if (maxImpact - minImpact != 0.0f) {
    if (strength < minImpact)
      t = 0.0f;
    else if (strength > maxImpact)
      t = 1.0f;
    else
      t = (strength - minImpact) / (maxImpact - minImpact);
  }
  return (maxDamage - minDamage) * t + minDamage;
}

// --- VantelDamageOnImpact ------------------------------------------------------------

void VantelDamageOnImpact::VantelDamageOnImpact_BuildVarList(VisVariableList_cl* vars) {
  // The editor index is stored in mDamageType and mapped to a DamageType in onStart.
  vars->AddEnum("mDamageType", &VantelDamageOnImpact::mDamageType, "Any/Ram/Shot/Zone", "Any",
                "Welche Art von Schaden macht dieses Objekt?");
  addImpactVariables<VantelDamageOnImpact>(vars);
  vars->AddString("mDamageSoundEventName", &VantelDamageOnImpact::mDamageSoundEventName, "",
                  "Das Impactsound Event.", "dropdown(FMODEvent)");
}

BOOL VantelDamageOnImpact::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), "VantelHavokDamageOnImpact", error);
}

void VantelDamageOnImpact::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDamageOnImpact::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mMaxImpact << mMinImpact << mMaxDamage << mMinDamage << mDamageSoundEventName
       << mDamageType;
    return;
  }
  // On a version mismatch, readVersion decides what happens to the archive, and the fields keep
  // their values.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelDamageOnImpact", " Komponente"))
    return;
  float maxImpact = 0, minImpact = 0, maxDamage = 0, minDamage = 0;
  VString sound;
  std::int32_t type = 0;
  // Field order mirrors the save: maximum before minimum for both impact and damage.
  ar >> maxImpact >> minImpact >> maxDamage >> minDamage >> sound >> type;
  if (ar.hasError())
    return;
  // An out-of-range type fails the archive before anything is assigned, so the component keeps its
  // previous settings.
  if (type < ChoiceAny || type > ChoiceZone) {
    ar.fail("VantelDamageOnImpact: damage type %d is not Any, Ram, Shot or Zone", type);
    return;
  }
  mMaxImpact = maxImpact;
  mMinImpact = minImpact;
  mMaxDamage = maxDamage;
  mMinDamage = minDamage;
  mDamageSoundEventName = sound;
  mDamageType = type;
}

void VantelDamageOnImpact::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelDamageOnImpact::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
}

// Maps the editor choice to the damage type sent with each hit; any value outside Ram, Shot and
// Zone becomes Any.
void VantelDamageOnImpact::onStart() {
  switch (mDamageType) {
  case ChoiceRam:
    m_damageType = DamageType::Ram;
    break;
  case ChoiceShot:
    m_damageType = DamageType::Shot;
    break;
  case ChoiceZone:
    m_damageType = DamageType::Zone;
    break;
  default:
    m_damageType = DamageType::Any;
    break;
  }
  // Each start resets the source, so a setSource call made before start is overwritten.
  m_source = DamageType::NoPlayerSource;
}

void VantelDamageOnImpact::onImpact(const VantelImpactInfo* impact) {
  if (!impact)
    return;
  // Impacts arriving less than DamageInterval after the last applied damage are ignored, whichever
  // unit they involve.
  const double time = now();
  if (time - m_lastDamageTime < DamageInterval)
    return;
  // Below mMinImpact nothing happens, and an impact with no other entity has nothing to damage.
  if (impact->strength < mMinImpact || !impact->otherEntity)
    return;
  using CI = VantelCompoundInterface;
  VantelPlayerProperty* sensorPlayer = nullptr;
  VantelPlayerProperty* otherPlayer = nullptr;
  if (impact->sensorEntity)
    CI::tryGetProperty(impact->sensorEntity->getCompoundInterface(), sensorPlayer);
  VantelCompoundInterface* otherCompound = nullptr;
  // An other object that is not a VantelBaseEntity leaves otherCompound null, so it has no player
  // property.
  if (impact->otherEntity->IsOfType(VantelBaseEntity::GetClassTypeId()))
    otherCompound = static_cast<VantelBaseEntity*>(impact->otherEntity)->getCompoundInterface();
  CI::tryGetProperty(otherCompound, otherPlayer);
  // If the sensor belongs to a player, that player becomes the source. The source stays set after
  // this impact, so later impacts from non-player sensors keep reporting it.
  if (sensorPlayer && sensorPlayer->belongsToPlayer) {
    // Players never ram-damage each other.
    if (otherPlayer && otherPlayer->belongsToPlayer)
      return;
    m_source = sensorPlayer->playerNumber;
  }
  // A player unit with takesImpactDamage off is immune, whatever the sensor.
  if (otherPlayer && otherPlayer->belongsToPlayer && !otherPlayer->takesImpactDamage)
    return;
  VantelTakeDamageInterfaceCaller* caller = nullptr;
  // Units without a take-damage caller are skipped and do not restart the damage interval.
  if (!CI::tryGetInterfaceCaller(otherCompound, caller))
    return;
  // The interval starts only when damage is actually sent.
  m_lastDamageTime = time;
  caller->callTakeDamage(damageFromStrength(impact->strength, mMinImpact, mMaxImpact, mMinDamage, mMaxDamage),
                         m_damageType, m_source);
  // The sound timestamp advances even when no sound name is set or no manager exists.
  if (time - m_lastSoundTime > SoundInterval) {
    m_lastSoundTime = time;
    if (!mDamageSoundEventName.IsEmpty() && VantelSoundManager::sGlobalManager && m_owner) {
      const hkvVec3 position = m_owner->GetPosition();
      VantelSoundManager::sGlobalManager->triggerSound(mDamageSoundEventName, 1.0f, &position);
    }
  }
}

// --- VantelDamageSelfOnImpact --------------------------------------------------------

void VantelDamageSelfOnImpact::VantelDamageSelfOnImpact_BuildVarList(VisVariableList_cl* vars) {
  // The impact kind is stored as 0 Statics, 1 Dynamics, 2 Both, matching the enum order here.
  addImpactVariables<VantelDamageSelfOnImpact>(vars);
  vars->AddEnum("mImpactTyp", &VantelDamageSelfOnImpact::mImpactTyp, "Statics/Dynamics/Both", "Statics",
                "Auf welchen Impacttyp soll das DamageSelfOnImpact reagieren?");
}

BOOL VantelDamageSelfOnImpact::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), "VantelHavokDamageSelfOnImpact", error);
}

void VantelDamageSelfOnImpact::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDamageSelfOnImpact::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The archive layout is the version byte, the four impact values (maximum first), then the
    // impact kind.
    ar << kArchiveVersion << mMaxImpact << mMinImpact << mMaxDamage << mMinDamage << mImpactTyp;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelDamageSelfOnImpact",
                                        " Komponente"))
    return;
  float maxImpact = 0, minImpact = 0, maxDamage = 0, minDamage = 0;
  std::int32_t kind = 0;
  // Unlike VantelDamageOnImpact, the impact kind is not range-checked on load.
  ar >> maxImpact >> minImpact >> maxDamage >> minDamage >> kind;
  if (ar.hasError())
    return;
  mMaxImpact = maxImpact;
  mMinImpact = minImpact;
  mMaxDamage = maxDamage;
  mMinDamage = minDamage;
  mImpactTyp = kind;
}

// The take-damage caller is fetched or created on the component's own compound, since this
// component damages itself.
void VantelDamageSelfOnImpact::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
  m_takeDamage =
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound);
}

void VantelDamageSelfOnImpact::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
  m_takeDamage = nullptr;
}

// Uses strict comparisons, so strength exactly equal to mMinImpact does no self-damage, while
// VantelDamageOnImpact would damage at that value.
void VantelDamageSelfOnImpact::onImpact(const VantelImpactInfo* impact) {
  if (!impact)
    return;
  const double time = now();
  if (!(time - m_lastSelfDamageTime > SelfDamageInterval))
    return;
  if (!(impact->strength > mMinImpact))
    return;
  // ImpactKind::counts decides by whether the impact hit a static mesh, another entity, or both,
  // against the chosen mImpactTyp.
  if (!ImpactKind::counts(mImpactTyp, impact->staticMesh != nullptr, impact->otherEntity != nullptr))
    return;
  // The interval restarts even when no take-damage caller exists.
  m_lastSelfDamageTime = time;
  // Self-damage always has type Any and no player source.
  if (m_takeDamage)
    m_takeDamage->callTakeDamage(VantelDamageOnImpact::damageFromStrength(impact->strength, mMinImpact,
                                                                          mMaxImpact, mMinDamage, mMaxDamage),
                                 DamageType::Any, DamageType::NoPlayerSource);
}
