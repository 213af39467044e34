/*
 * Raises a shield in place of a shot. A trigger of its category spawns the shield prefab at the
 * owner, attaches it to the owner's parent and clears the player's takesImpactDamage. On every
 * VantelCallback3 frame, update counts the shield's life down and then calls removeShield, which
 * disposes the shield, restores impact damage and starts the cooldown. During the cooldown, update
 * writes the weapon gauge through WeaponSupport and clears it when the time is up. A new shield is
 * refused while one is up or while cooling down.
 */
#include "combat/VantelShield.h"

#include "combat/WeaponSupport.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/audio/VantelSoundManager.h"

VTYPE_IMPLEMENT(VantelShield, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelShield)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
}

void VantelShield::VantelShield_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelShield;
  vars->AddFloat("mLifeTime", &C::mLifeTime, "15.0", "Wie lange ist ein Schild aktiv?");
  vars->AddFloat("mCoolDown", &C::mCoolDown, "5.0",
                 "Wie lange dauert es, bis man das nächste Schild aktivieren kann?");
  vars->AddEnum("mShootCategory", &C::mShootCategory, "Primary/Secondary", "Primary",
                "Ist dies eine Primär- oder eine Sekundärwaffe?");
  // An empty mShieldPrefab disables the weapon, because triggerShot refuses it.
  vars->AddString("mShieldPrefab", &C::mShieldPrefab, "", "Shield Prefab", "filepicker(.vprefab)");
  vars->AddString("mSoundEffect", &C::mSoundEffect, "", "Das FMOD Event", "dropdown(FMODEvent)");
}

VantelShield::~VantelShield() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelShield::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The read below takes the fields in this same order.
    ar << kArchiveVersion << mLifeTime << mCoolDown << mShootCategory << mShieldPrefab << mSoundEffect;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelShield", ""))
    return;
  // Read into locals and copied only when the archive reports no error, so a failed load leaves
  // the fields unchanged.
  float lifeTime = 0, coolDown = 0;
  std::int32_t category = 0;
  VString prefab, sound;
  ar >> lifeTime >> coolDown >> category >> prefab >> sound;
  if (ar.hasError())
    return;
  mLifeTime = lifeTime;
  mCoolDown = coolDown;
  mShootCategory = category;
  mShieldPrefab = prefab;
  mSoundEffect = sound;
}

void VantelShield::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelShield::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelShield::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
}

void VantelShield::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = nullptr;
}

void VantelShield::onStart() {
  // Each start begins with no cooldown and full times.
  m_shieldLeft = mLifeTime;
  m_coolingDown = false;
  m_coolDownLeft = mCoolDown;
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelShield::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelShield::triggerShot(int category) {
  if (category != mShootCategory || !m_owner)
    return;
  // A shield already being removed counts as gone, so a new one can be raised.
  if (m_shield && !m_shield->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  if (mShieldPrefab.IsEmpty() || m_coolingDown)
    return;
  const hkvVec3 position = m_owner->GetPosition();
  if (!mSoundEffect.IsEmpty() && VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(mSoundEffect, 1.0f, &position);
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = m_owner->GetOrientation();
  // A prefab that makes nothing raises no shield: the player stays
  // vulnerable rather than protected with no time running out.
  if (!Vantel::spawnPrefabFile(info, mShieldPrefab) || info.m_Instances.empty() || !info.m_Instances[0])
    return;
  m_shield = info.m_Instances[0];
  // Parented to the owner's parent, so the shield follows it; without a parent the shield stays
  // where it spawned.
  if (VisObject3D_cl* carrier = m_owner->GetParent())
    m_shield->AttachToParent(carrier);
  if (m_record)
    m_record->takesImpactDamage = false;
  // The owner's script, if any, gets its OnShoot call as it would for a normal shot.
  if (IVScriptManager* scripts = Vision::GetScriptManager()) {
    if (IVScriptInstance* script = scripts->GetScriptInstance(m_owner))
      script->CallFunction("OnShoot", "*");
  }
}

// Callable with no shield up, as from a script: it still starts the cooldown and restores impact
// damage.
void VantelShield::removeShield() {
  if (m_shield) {
    m_shield->DisposeObject();
    m_shield = nullptr;
  }
  // The life is refilled here so the next shield gets the full mLifeTime.
  m_shieldLeft = mLifeTime;
  m_coolingDown = true;
  if (m_record)
    m_record->takesImpactDamage = true;
}

void VantelShield::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vantel::frameTime());
}

// Example: mLifeTime 15 and mCoolDown 5 keep a shield up for about 15 s of frames, then block a
// new one for about 5 s more.
void VantelShield::update(float dt) {
  if (m_shield) {
    m_shieldLeft -= dt;
    if (m_shieldLeft <= 0.0f)
      removeShield();
  }
  if (m_coolingDown) {
    // The gauge is written with the time left before this frame's decrement; clearGauge runs once
    // the cooldown ends.
    WeaponSupport::writeGauge(m_record, mShootCategory, m_coolDownLeft, mCoolDown);
    m_coolDownLeft -= dt;
    if (m_coolDownLeft <= 0.0f) {
      m_coolDownLeft = mCoolDown;
      m_coolingDown = false;
      WeaponSupport::clearGauge(m_record, mShootCategory);
    }
  }
}
