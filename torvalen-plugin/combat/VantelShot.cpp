/*
 * Fires bullet prefabs from its owner's position and orientation when a trigger shot of its
 * category arrives: directly, after a charge, after a delay, or on every frame of a burst on
 * VantelCallback3. fire gates each shot on the pending delay, the shot interval and the secondary
 * cooldown. It then calls the owner's OnShoot script, plays the sound and the parent's animation,
 * fires the volley and attaches a muzzle effect. fireVolley takes count, spread and speed from
 * volley, gets each bullet from the pool or spawns it, sets its velocity from the owner's rotation
 * plus the shooter's velocity, and hands it its damage source. Secondary weapons also listen to
 * VantelCallback2 for charge release, the cooldown gauge and delayed shots.
 */
#include "combat/VantelShot.h"

#include <algorithm>
#include <cmath>

#include "combat/VantelBulletPool.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageOnImpact.h"
#include "combat/VantelTriggerExplosion.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/VantelParticleBaseVelocityConstraint.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelFloatingObjectComponent.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelShot, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelShot)

namespace {
constexpr std::uint8_t kArchiveVersion = 13;

// Every particle effect in a bullet's hierarchy keeps the shooter's velocity
// for its particles. A recycled bullet already has the constraint from an
// earlier shot: it takes the new velocity instead of a second one.
void carryTrailsWithShooter(VisObject3D_cl* object, const hkvVec3& velocity) {
  if (!object)
    return;
  if (object->IsOfType(VisParticleEffect_cl::GetClassTypeId())) {
    auto* effect = static_cast<VisParticleEffect_cl*>(object);
    VantelParticleBaseVelocityConstraint* carry = nullptr;
    // The loop ends at the first constraint of this type.
    for (int i = 0; i < effect->GetConstraintCount() && !carry; ++i)
      carry = dynamic_cast<VantelParticleBaseVelocityConstraint*>(effect->GetConstraint(i));
    if (carry)
      carry->setBaseVelocity(velocity);
    else
      effect->AddConstraint(new VantelParticleBaseVelocityConstraint(velocity));
  }
  for (int i = 0; i < object->GetNumChildren(); ++i)
    carryTrailsWithShooter(object->GetChild(i), velocity);
}

// What a bullet deals is its shooter's: the player's number (or 2) goes to
// every part of it that deals damage, and to the guns and the hovering of
// what a player launched (the drone module's drones fire and follow for
// their player). A recycled bullet takes the new shooter's.
void handBulletTo(VisObject3D_cl* object, int source) {
  if (!object)
    return;
  if (auto* damage = object->Components().GetComponentOfType<VantelDamageOnImpact>())
    damage->setSource(source);
  if (auto* blast = object->Components().GetComponentOfType<VantelTriggerExplosion>())
    blast->setSource(source);
  if (auto* gun = object->Components().GetComponentOfType<VantelShot>())
    gun->setFiringFor(source);
  if (auto* hover = object->Components().GetComponentOfType<VantelFloatingObjectComponent>())
    hover->followPlayer(source);
  for (int i = 0; i < object->GetNumChildren(); ++i)
    handBulletTo(object->GetChild(i), source);
}

// Degrees to radians, for the per-bullet angle in fireVolley.
constexpr float kDegreesToRadians = 0.0174533f;
// Burst time set for mAutoTriggerShot, counted down each frame like any other burst.
constexpr float kEndlessBurst = 999999.0f;
} // namespace

void VantelShot::VantelShot_BuildVarList(VisVariableList_cl* vars) {
  using S = VantelShot;
  vars->AddString("vsBulletPrefabName", &S::vsBulletPrefabName, "", "Spawning Bullet Prefab",
                  "filepicker(.vprefab)");
  vars->AddString("vsParticleEffekt", &S::vsParticleEffekt, "", "Abschuss - Partikell Effekt",
                  "filepicker(.xml)");
  vars->AddString("mShotSoundEventName", &S::mShotSoundEventName, "", "Das FMOD Event",
                  "dropdown(FMODEvent)");
  vars->AddFloat("mBulletSpeed", &S::mBulletSpeed, "100.0",
                 "Geschwindigkeit in m/s die das Geschoss schneller sein soll als das Buggy");
  vars->AddFloat("mShootFrequency", &S::mShootFrequency, "2.0",
                 "Wie oft kann pro Sekunde geschossen werden?");
  vars->AddFloat(
      "mVelocityZOffset", &S::mVelocityZOffset, "0.0",
      "Die gesetzte Velocity des Schussobjekts in Z richtung (x und y kommen von der Ausrichtung und "
      "Geschwindigkeit der Entity)");
  vars->AddInt("mProjectileCount", &S::mProjectileCount, "1", "Wieviel Projektile sollen abgefeuert werden?");
  vars->AddFloat("mProjectileSpreadingAngle", &S::mProjectileSpreadingAngle, "0.0",
                 "Bei mehreren Schüssen: In was für einem Bereich sollen die Schüsse gestreut werden?");
  vars->AddFloat(
      "mInAccuracySpreadingAngle", &S::mInAccuracySpreadingAngle, "0.0",
      "Wie groß ist der Ungenauigkeitswinkel pro Schuss? Z.B. 5° lenkt den Schuss zufällig +/- 5° ab. "
      "Auf 0 setzen für keine Ungenauigkeit.");
  vars->AddString("mAnimationName", &S::mAnimationName, "", "Name of the animation to playback",
                  "dropdownlist(ShotAnimation)");
  vars->AddEnum("mShootCategory", &S::mShootCategory, "Primary/Secondary", "Primary",
                "Ist dies eine Primär- oder eine Sekundärwaffe?");
  vars->AddFloat("mChargeTime", &S::mChargeTime, "0.0",
                 "Wie lange soll die Waffe gecharget werden? (0 = kein charging)");
  vars->AddBool("mChargeAffectsBulletCount", &S::mChargeAffectsBulletCount, "FALSE",
                "Beeinflusst das Chargen die Anzahl der Kugeln?");
  vars->AddBool("mChargeAffectsBulletSpeed", &S::mChargeAffectsBulletSpeed, "FALSE",
                "Beeinflusst das Chargen die Geschwindigkeit der Kugeln?");
  vars->AddBool("mChargeAffectsSpreadingAngle", &S::mChargeAffectsSpreadingAngle, "FALSE",
                "Beeinflusst das Chargen den Streuradius der Kugeln?");
  vars->AddFloat("mSecondaryCoolDown", &S::mSecondaryCoolDown, "0.0",
                 "Wie lange dauert der CoolDown, wenn dies eine Secondary Weapon ist?");
  vars->AddFloat("mShotDelay", &S::mShotDelay, "0.0", "Das Schießen wird um mShotDelay sekunden verzögert.");
  vars->AddBool("mAutoTriggerShot", &S::mAutoTriggerShot, "FALSE",
                "Soll diese Shotpos von Anfang an dauerhat schießen?");
  // With recycling on, bullets come from the pool registered in onStart instead of a fresh prefab
  // spawn for each shot.
  vars->AddBool("mAreBulletsRecycable", &S::mAreBulletsRecycable, "FALSE",
                "Sind die Bullets recyclebar? Im moment sind nur Bullets mit der BulletBehaviour Komponente "
                "recyclebar.");
}

VantelShot::~VantelShot() {
  // Both callbacks are released here as well, each guarded by its own flag.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_burstRegistered);
  Vantel::deregisterOnce(Vantel::VantelCallback2, this, m_secondaryRegistered);
}

BOOL VantelShot::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), "Shot", error);
}

void VantelShot::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelShot::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Booleans are written as 32-bit integers; the read below takes the same fields in this order,
    // with the recycling flag last.
    ar << kArchiveVersion << vsBulletPrefabName << vsParticleEffekt << mShootFrequency << mShotSoundEventName
       << mVelocityZOffset << mProjectileCount << mProjectileSpreadingAngle << mBulletSpeed << mAnimationName
       << mInAccuracySpreadingAngle << mShootCategory << mChargeTime
       << static_cast<std::int32_t>(mChargeAffectsBulletSpeed)
       << static_cast<std::int32_t>(mChargeAffectsBulletCount)
       << static_cast<std::int32_t>(mChargeAffectsSpreadingAngle) << mSecondaryCoolDown << mShotDelay
       << static_cast<std::int32_t>(mAutoTriggerShot) << static_cast<std::int32_t>(mAreBulletsRecycable);
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  if (ar.hasError())
    return;
  // Versions below 12 are refused with a fatal error; version 12 is read without the final
  // recycling flag, which then stays false.
  if (version < 12) {
    Vision::Error.FatalError(
        "Fehler beim laden einer VantelShot Komponente! Der Export wurde mit einer alten "
        "Version gemacht, es muss neu exportiert werden!");
    ar.fail("VantelShot: version %u is older than 12", version);
    return;
  }
  if (version > kArchiveVersion) {
    ar.fail("VantelShot: version %u is newer than %u", version, kArchiveVersion);
    return;
  }
  // Fields are read into a scratch VantelShot and copied only after the archive and the checks
  // below pass, so a rejected load leaves this component unchanged.
  VantelShot r;
  std::int32_t chargeSpeed = 0, chargeCount = 0, chargeSpread = 0, autoTrigger = 0, recycable = 0;
  ar >> r.vsBulletPrefabName >> r.vsParticleEffekt >> r.mShootFrequency >> r.mShotSoundEventName >>
      r.mVelocityZOffset >> r.mProjectileCount >> r.mProjectileSpreadingAngle >> r.mBulletSpeed >>
      r.mAnimationName >> r.mInAccuracySpreadingAngle >> r.mShootCategory >> r.mChargeTime >> chargeSpeed >>
      chargeCount >> chargeSpread >> r.mSecondaryCoolDown >> r.mShotDelay >> autoTrigger;
  if (version >= 13)
    ar >> recycable;
  if (ar.hasError())
    return;
  if (r.mShootCategory != Primary && r.mShootCategory != Secondary) {
    ar.fail("VantelShot: category %d is neither Primary nor Secondary", r.mShootCategory);
    return;
  }
  // Counts outside 0 to 1000 are rejected.
  if (r.mProjectileCount < 0 || r.mProjectileCount > 1000) {
    ar.fail("VantelShot: %d projectiles per volley", r.mProjectileCount);
    return;
  }
  vsBulletPrefabName = r.vsBulletPrefabName;
  vsParticleEffekt = r.vsParticleEffekt;
  mShootFrequency = r.mShootFrequency;
  mShotSoundEventName = r.mShotSoundEventName;
  mVelocityZOffset = r.mVelocityZOffset;
  mProjectileCount = r.mProjectileCount;
  mProjectileSpreadingAngle = r.mProjectileSpreadingAngle;
  mBulletSpeed = r.mBulletSpeed;
  mAnimationName = r.mAnimationName;
  mInAccuracySpreadingAngle = r.mInAccuracySpreadingAngle;
  mShootCategory = r.mShootCategory;
  mChargeTime = r.mChargeTime;
  mChargeAffectsBulletSpeed = chargeSpeed;
  mChargeAffectsBulletCount = chargeCount;
  mChargeAffectsSpreadingAngle = chargeSpread;
  mSecondaryCoolDown = r.mSecondaryCoolDown;
  mShotDelay = r.mShotDelay;
  mAutoTriggerShot = autoTrigger;
  mAreBulletsRecycable = recycable;
}

void VantelShot::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The muzzle effect's dependencies go into both the given snapshot and the resource manager's
  // export snapshot, when that manager exists.
  if (!vsParticleEffekt.IsEmpty()) {
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt)) {
      file->GetDependencies(snapshot);
      if (VantelResourceManager::sGlobalManager)
        file->GetDependencies(VantelResourceManager::sGlobalManager->getExportSnapshot());
    }
  }
  if (!vsBulletPrefabName.IsEmpty())
    VantelHelper::addPrefabDependenciesToResources(vsBulletPrefabName, snapshot);
}

void VantelShot::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  m_triggerCaller = CI::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
  // AppendOnce keeps a second attach from adding this shot twice.
  if (m_triggerCaller)
    m_triggerCaller->listeners.AppendOnce(this);
  m_physical = CI::getOrCreateProperty<VantelPhysicalProperty>(compound);
  if (m_physical)
    m_physical->requested = 1;
  m_player = CI::getOrCreateProperty<VantelPlayerProperty>(compound);
  // A weapon module joins its buggy's unit after it started: the driver's
  // input comes with that unit.
  if (!m_input)
    CI::tryGetProperty(compound, m_input);
}

// Every compound pointer is dropped, so a detached shot has no input, no player and no shooter
// velocity.
void VantelShot::detachFromCompound(VantelCompoundInterface*) {
  if (m_triggerCaller)
    m_triggerCaller->listeners.Remove(this);
  m_triggerCaller = nullptr;
  m_physical = nullptr;
  m_player = nullptr;
  m_input = nullptr;
}

void VantelShot::onStart() {
  if (!vsParticleEffekt.IsEmpty())
    m_muzzleFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt);
  // Example: mShootFrequency 2 gives a 0.5 s interval; 0 gives 99999 s between shots.
  m_shotInterval = mShootFrequency != 0.0f ? 1.0f / mShootFrequency : 99999.0f;
  // The parent entity carries the mesh whose skeletal animation plays on each shot.
  m_parent = m_owner ? dynamic_cast<VisBaseEntity_cl*>(m_owner->GetParent()) : nullptr;
  m_input = nullptr;
  if (m_owner)
    VantelCompoundInterface::tryGetProperty(m_owner->getCompoundInterface(), m_input);
  m_chargeLeft = mChargeTime;
  m_coolDownLeft = mSecondaryCoolDown;
  m_chargeFactor = 1.0f;
  m_coolingDown = false;
  m_shotDelayLeft = mShotDelay;
  m_delayedShotPending = false;
  // Only Secondary weapons join VantelCallback2, which runs charge release, the cooldown gauge and
  // delayed shots.
  if (mShootCategory == Secondary && !m_secondaryRegistered) {
    Vantel::VantelCallback2.RegisterCallback(this);
    m_secondaryRegistered = true;
  }
  if (mAutoTriggerShot) {
    // A burst already running keeps its registration; either way the burst becomes endless.
    if (m_burstTime <= 0.0f && !m_burstRegistered) {
      Vantel::VantelCallback3.RegisterCallback(this);
      m_burstRegistered = true;
      m_shotDelayLeft = mShotDelay;
    }
    m_burstTime = kEndlessBurst;
  }
  if (mAreBulletsRecycable)
    m_poolIndex = VantelBulletPoolArray::registerPrefab(vsBulletPrefabName);
}

void VantelShot::onStop() {
  // Clearing these makes the next shot look the animation up again.
  m_animControl = nullptr;
  m_animationLooked = false;
  m_hasAnimation = false;
}

float VantelShot::frameTime() {
  return Vantel::frameTime();
}

double VantelShot::engineTime() {
  return Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
}

bool VantelShot::isPlayersShot() const {
  return m_player && m_player->belongsToPlayer;
}

// A source set through setFiringFor wins when it names Player1 or Player2; otherwise the source is
// the own player's number, or NoPlayerSource when the shot is not a player's.
int VantelShot::bulletSource() const {
  if (m_firingFor == PlayerNumber::Player1 || m_firingFor == PlayerNumber::Player2)
    return m_firingFor;
  return isPlayersShot() ? static_cast<int>(m_player->playerNumber) : DamageType::NoPlayerSource;
}

bool VantelShot::fireHeld() const {
  if (!m_input)
    return false;
  return (mShootCategory == Primary ? m_input->primaryFire : m_input->secondaryFire) != 0;
}

void VantelShot::triggerShot(int category) {
  if (!enabled || category != mShootCategory)
    return;
  // While charge time is left, each trigger call counts one frame off and raises m_chargeFactor.
  // Example: mChargeTime 1 with 0.25 s frames gives factors 0.25, 0.5, 0.75 and 1. m_charging then
  // stays set, so no shot fires from here until the VantelCallback2 handler sees the button
  // released.
  if (m_chargeLeft > 0.0f) {
    m_chargeLeft -= frameTime();
    m_charging = true;
    m_chargeFactor = mChargeTime != 0.0f ? 1.0f - std::clamp(m_chargeLeft / mChargeTime, 0.0f, 1.0f) : 0.0f;
  }
  if (!m_charging)
    fire();
  // A delay marks a shot as pending; the VantelCallback2 handler fires it once the button is
  // released and the delay runs out.
  if (mShotDelay > 0.0f)
    m_delayedShotPending = true;
}

void VantelShot::releaseShot(int category) {
  // Releasing the trigger rearms the full delay for the next press.
  if (category == mShootCategory)
    m_shotDelayLeft = mShotDelay;
}

// Starts a burst if none is running, otherwise only replaces its remaining time.
void VantelShot::shootOverTimespan(float seconds) {
  if (m_burstTime <= 0.0f)
    startShootingOverTimespan(seconds);
  else
    m_burstTime = seconds;
}

void VantelShot::startShootingOverTimespan(float seconds) {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_burstRegistered);
  m_shotDelayLeft = mShotDelay;
  m_burstTime = seconds;
}

// Spreads count angles evenly from -spread/2 to +spread/2 degrees. Example: spread 30 and count 4
// give a step of 10 and the angles -15, -5, 5 and 15.
float VantelShot::projectileAngle(float spread, int count, int i) {
  return spread / static_cast<float>(std::max(1, count - 1)) * static_cast<float>(i) - spread / 2.0f;
}

// Derives the volley from the charge factor. Example: mProjectileCount 5 with charge affecting the
// count and a factor of 0.5 gives count max(1, 2.5 + 0.5) = 3, so f = 2 / 4 and the spread is half
// of mProjectileSpreadingAngle. With charge affecting speed, the same factor also halves
// mBulletSpeed.
void VantelShot::volley(float chargeFactor, int& count, float& spread, float& speed) const {
  count = mProjectileCount;
  if (mChargeAffectsBulletCount)
    count = static_cast<int>(std::max(1.0f, static_cast<float>(count) * chargeFactor + 0.5f));
  speed = mChargeAffectsBulletSpeed ? chargeFactor * mBulletSpeed : mBulletSpeed;
  float f = 1.0f;
  if (mProjectileCount != 1)
    f = std::clamp(static_cast<float>(count - 1) / static_cast<float>(mProjectileCount - 1), 0.0f, 1.0f);
  spread = f * mProjectileSpreadingAngle;
}

void VantelShot::fire() {
  // The delay counts down only on calls to fire; while it is above zero, nothing else happens.
  m_shotDelayLeft -= frameTime();
  if (m_shotDelayLeft > 0.0f)
    return;
  m_shotDelayLeft = 0.0f;
  const double now = engineTime();
  // A shot needs more than m_shotInterval seconds since the last one and no running secondary
  // cooldown.
  if (!(now - m_lastShotTime > m_shotInterval) || m_coolingDown)
    return;
  ++m_shotCount;
  if (IVScriptManager* scripts = Vision::GetScriptManager()) {
    if (IVScriptInstance* script = m_owner ? scripts->GetScriptInstance(m_owner) : nullptr) {
      if (script->HasFunction("OnShoot"))
        script->CallFunction("OnShoot", "*");
    }
  }
  if (!mShotSoundEventName.IsEmpty() && VantelSoundManager::sGlobalManager && m_owner) {
    const hkvVec3 position = m_owner->GetPosition();
    VantelSoundManager::sGlobalManager->triggerSound(mShotSoundEventName, 1.0f, &position);
  }
  playShotAnimation();
  if (!vsBulletPrefabName.IsEmpty())
    fireVolley();
  if (m_muzzleFile && m_owner) {
    // The muzzle effect is attached to the owner with zero local offset and rotation, so it
    // follows the muzzle.
    VisParticleEffect_cl* effect =
        m_muzzleFile->CreateParticleEffectInstance(m_owner->GetPosition(), m_owner->GetOrientation());
    m_muzzle = effect;
    if (effect) {
      effect->AttachToParent(m_owner);
      effect->SetLocalPosition(hkvVec3());
      effect->SetLocalOrientation(hkvVec3());
    }
  }
  m_lastShotTime = now;
  // Only a player's secondary weapon starts the cooldown, which the VantelCallback2 handler runs
  // down.
  if (mShootCategory == Secondary && isPlayersShot())
    m_coolingDown = true;
}

void VantelShot::fireVolley() {
  if (!m_owner)
    return;
  int count = 0;
  float spread = 0.0f, speed = 0.0f;
  volley(m_chargeFactor, count, spread, speed);
  // Counts only bullets actually obtained; a failed spawn or a null from the pool is skipped.
  m_lastVolleySize = 0;
  const hkvVec3 position = m_owner->GetPosition();
  const hkvVec3 orientation = m_owner->GetOrientation();
  // The shooter's velocity comes from the compound's physical property, and is zero without one.
  const hkvVec3 shooter = m_physical ? m_physical->linearVelocity : hkvVec3();
  for (int i = 0; i < count; ++i) {
    VisBaseEntity_cl* bullet = nullptr;
    if (mAreBulletsRecycable && VantelBulletPool) {
      bullet = VantelBulletPool->acquireBullet(m_poolIndex, position, orientation);
    } else {
      VPrefabInstanceInfo info;
      info.m_vInstancePos = position;
      info.m_vInstanceEuler = orientation;
      if (Vantel::spawnPrefabFile(info, vsBulletPrefabName) && !info.m_Instances.empty())
        bullet = dynamic_cast<VisBaseEntity_cl*>(info.m_Instances.front());
    }
    if (!bullet)
      continue;
    ++m_lastVolleySize;
    carryTrailsWithShooter(bullet, shooter);
    if (auto* body = bullet->Components().GetComponentOfType<VantelHavokRigidBody>()) {
      // Each bullet's angle is its place in the spread plus sfrand scaled by
      // mInAccuracySpreadingAngle.
      const float angle =
          projectileAngle(spread, count, i) + VantelHelper::sfrand() * mInAccuracySpreadingAngle;
      const float a = angle * kDegreesToRadians;
      // Forward is local +y; for small angles, x and y approximate speed times the sine and cosine
      // of the angle. Example: 10 degrees gives a ≈ 0.1745, so x ≈ 0.1745 * speed and y ≈ 0.9848 *
      // speed.
      const hkvVec3 local(a * speed, (1.0f - a * a / 2.0f) * speed, 0.0f);
      hkvVec3 velocity = m_owner->GetRotationMatrix() * local;
      velocity.x += shooter.x;
      velocity.y += shooter.y;
      // With mFixedVerticalVelocity set, the vertical velocity is mVelocityZOffset alone, ignoring
      // both the rotation and the shooter.
      velocity.z = mFixedVerticalVelocity ? mVelocityZOffset : velocity.z + shooter.z;
      vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
      if (module)
        module->MarkForWrite();
      // Fast and small: swept through each step so that thin walls and
      // targets stop it.
      if (hkpRigidBody* hk = body->GetHkRigidBody())
        hk->getCollidableRw()->setQualityType(hkpCollidable::QualityBullet);
      body->SetLinearVelocity(velocity);
      if (module)
        module->UnmarkForWrite();
    }
    // The damage parts and any guns or hovering on the bullet get the shooter's player.
    handBulletTo(bullet, bulletSource());
  }
}

void VantelShot::playShotAnimation() {
  if (!m_parent || !m_parent->GetMesh())
    return;
  // The animation name is checked once; an empty name or "none" turns shot animations off.
  if (!m_animationLooked) {
    m_animationLooked = true;
    m_hasAnimation = !mAnimationName.IsEmpty() && !(mAnimationName == "none");
  }
  if (!m_hasAnimation)
    return;
  if (!m_animControl) {
    // The first shot starts the animation, and if that fails, animations stay off until onStop.
    // Later shots rewind and replay it once it has finished.
    m_animControl = VisAnimConfig_cl::StartSkeletalAnimation(m_parent, mAnimationName, 0, 1.0f);
    if (!m_animControl)
      m_hasAnimation = false;
  } else if (m_animControl->IsFinished()) {
    m_animControl->SetCurrentSequencePosition(0.0f);
    m_animControl->Play();
  }
}

void VantelShot::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  const float dt = frameTime();
  // During a burst, each frame triggers a Primary shot unless the trigger caller is blocked; when
  // the time runs out, the burst callback is released.
  if (data->m_pSender == &Vantel::VantelCallback3) {
    m_burstTime -= dt;
    if (m_burstTime > 0.0f) {
      if (m_triggerCaller && !m_triggerCaller->block)
        triggerShot(Primary);
    } else {
      m_burstTime = 0.0f;
      Vantel::VantelCallback3.DeregisterCallback(this);
      m_burstRegistered = false;
    }
    return;
  }
  if (data->m_pSender != &Vantel::VantelCallback2)
    return;
  // Charge release.
  if (m_charging && m_input && !fireHeld()) {
    m_chargeLeft = mChargeTime;
    m_charging = false;
    fire();
  }
  // Cooldown gauge.
  if (isPlayersShot() && m_coolingDown) {
    // The gauge shows the fraction of cooldown left. Example: mSecondaryCoolDown 2 with 0.5 s left
    // shows 0.25, and at the end it returns to 0.
    m_player->displayValue =
        mSecondaryCoolDown != 0.0f ? std::clamp(m_coolDownLeft / mSecondaryCoolDown, 0.0f, 1.0f) : 1.0f;
    m_coolDownLeft -= dt;
    if (m_coolDownLeft <= 0.0f) {
      m_coolDownLeft = mSecondaryCoolDown;
      m_coolingDown = false;
      m_player->displayValue = 0.0f;
    }
  }
  // Delayed shot once the trigger is let go.
  if (isPlayersShot() && m_input && !fireHeld() && m_delayedShotPending) {
    // The delay counts down only while the button stays released, then fires once and rearms.
    m_shotDelayLeft -= dt;
    if (m_shotDelayLeft <= 0.0f) {
      fire();
      m_shotDelayLeft = mShotDelay;
      m_delayedShotPending = false;
    }
  }
}
