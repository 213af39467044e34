/*
 * Gives an entity an explosion with three triggers, all of which end in explode(): impacts of the
 * chosen kind, the owner's death, and a randomised delay counted down on VantelCallback3.
 * attachToCompound joins the compound's impact callers (unless NoImpacts) and its on-die callers.
 * onStart arms the timer, loads the particle file and derives the collision group. explode clears
 * m_armed and stops the timer before it deals damage, so onDie does nothing if the blast kills the
 * owner. rearm restores both for a pooled reuse.
 */
#include "combat/VantelTriggerExplosion.h"

#include "combat/DamageType.h"
#include "combat/VantelHazardManager.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "presentation/VantelWallmarkManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelTriggerExplosion, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTriggerExplosion)

namespace {
// Written first by Serialize and checked by readVersion on load. The field order in Serialize
// belongs to this version.
constexpr std::uint8_t kArchiveVersion = 1;
// Impacts closer together than this after an explosion are one.
constexpr double kImpactRepeat = 0.05;
// A burning area ticks ten times a second.
constexpr float kZoneInterval = 0.1f;

// Returns 0 when the engine has no timer, so time checks then compare against zero.
double timerNow() {
  return Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
}
} // namespace

// The default strings match the header's member initialisers, e.g. mRadius "5.0" and mForce
// "5000.0".
void VantelTriggerExplosion::VantelTriggerExplosion_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelTriggerExplosion;
  // The names are in the order of TriggerOnImpact's values, from StaticsOnly = 0 to NoImpacts = 3.
  vars->AddEnum("mTriggerOnImpact", &C::mTriggerOnImpact, "StaticsOnly/DynamicsOnly/StaticsAndDynamics/NoImpacts",
                "StaticsAndDynamics", "Bei was für einem Impact (wenn überhaupt) soll getriggert werden?");
  vars->AddFloat("mTriggerAfterTime", &C::mTriggerAfterTime, "0.0",
                 "Nach welcher Zeit soll getriggert werden? (0 bedeutet: nicht nach Zeit)");
  vars->AddFloat("mRadius", &C::mRadius, "5.0",
                 "In Welcher Entfernung soll der Schaden wirken? (gilt für Explosion + Damagezone)");
  vars->AddEnum("mCollisionLayer", &C::mCollisionLayer, CollisionLayer::EditorList, "All",
                "Welcher Collision Layer soll benutzt werden? (gilt für Explosion + Damagezone) \n"
                "All: Kollidiert mit Allem (Default)\nCustom: Setzt die Collision Info einzeln");
  vars->AddBool("mCreateExplosion", &C::mCreateExplosion, "TRUE", "Soll beim Triggern eine Explosion erzeugt werden?");
  vars->AddFloat("mForce", &C::mForce, "5000.0",
                 "Welche Kraft soll bei der Explosion ausgeübt werden? (nur Explosion)");
  vars->AddFloat("mSplashDamage", &C::mSplashDamage, "50.0",
                 "Wie viel Schaden soll bei der Explosion gemacht werden? (nur Explosion)");
  vars->AddBool("mCreateDamageZone", &C::mCreateDamageZone, "FALSE",
                "Soll beim Triggern eine DamageZone erzeugt werden?");
  vars->AddFloat("mDamagePerSecond", &C::mDamagePerSecond, "10.0",
                 "Wie viel Schaden soll die DamageZone pro Sekunde machen? (nur DamageZone)");
  vars->AddFloat("mDamageDuration", &C::mDamageDuration, "5.0",
                 "Wie viele Sekunden soll die DamageZone da sein? (nur DamageZone)");
  vars->AddString("mParticleEffect", &C::mParticleEffect, "",
                  "Dieser ParticleEffect wird beim Triggern erstellt. Kann auch leer bleiben.", "filepicker(.xml)");
  vars->AddString("mWallmark", &C::mWallmark, "", "Dieses Wallmark wird beim Triggern erstellt. Kann auch leer bleiben.",
                  "filepicker(.dds)");
  vars->AddFloat("mWallmarkScale", &C::mWallmarkScale, "1.0", "Wie groß soll das Wallmark skaliert werden?");
  vars->AddString("mExplodeSound", &C::mExplodeSound, "",
                  "Dieser Sound wird beim Triggern abgespielt. Kann auch leer bleiben.");
}

// Drops the VantelCallback3 registration so the timer callback does not outlive the component.
VantelTriggerExplosion::~VantelTriggerExplosion() {
  stopTimer();
}

void VantelTriggerExplosion::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // BOOLs are written as int32 and read back into int32 locals. The load below must read the
    // fields in this exact order.
    ar << kArchiveVersion << static_cast<std::int32_t>(mCreateExplosion) << static_cast<std::int32_t>(mCreateDamageZone)
       << mTriggerOnImpact << mRadius << mSplashDamage << mDamagePerSecond << mDamageDuration << mForce
       << mTriggerAfterTime << mWallmarkScale << mParticleEffect << mWallmark << mCollisionLayer << mExplodeSound;
    return;
  }
  // If the version check fails, every member keeps its current value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelTriggerExplosion", " Komponente"))
    return;
  std::int32_t createExplosion = 0, createZone = 0, onImpact = 0, layer = 0;
  float radius = 0, splash = 0, dps = 0, duration = 0, force = 0, after = 0, wallmarkScale = 0;
  VString particle, wallmark, sound;
  // Fields are read into locals and copied only when the archive reports no error, so a short or
  // broken archive changes nothing.
  ar >> createExplosion >> createZone >> onImpact >> radius >> splash >> dps >> duration >> force >> after >>
      wallmarkScale >> particle >> wallmark >> layer >> sound;
  if (ar.hasError())
    return;
  mCreateExplosion = createExplosion ? TRUE : FALSE;
  mCreateDamageZone = createZone ? TRUE : FALSE;
  mTriggerOnImpact = onImpact;
  mRadius = radius;
  mSplashDamage = splash;
  mDamagePerSecond = dps;
  mDamageDuration = duration;
  mForce = force;
  mTriggerAfterTime = after;
  mWallmarkScale = wallmarkScale;
  mParticleEffect = particle;
  mWallmark = wallmark;
  mCollisionLayer = layer;
  mExplodeSound = sound;
}

// Loads the particle file and the wallmark texture only to report their dependencies. Empty names
// are skipped.
void VantelTriggerExplosion::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  if (!mParticleEffect.IsEmpty()) {
    if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffect))
      effect->GetDependencies(snapshot);
  }
  if (!mWallmark.IsEmpty()) {
    VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(mWallmark);
    if (texture && texture->IsLoaded())
      texture->GetDependencies(snapshot);
  }
}

void VantelTriggerExplosion::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelTriggerExplosion::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelTriggerExplosion::attachToCompound(VantelCompoundInterface* compound) {
  // Joins impact callers only when some impact kind can trigger. m_impactJoined makes detach
  // remove only what was added.
  if (mTriggerOnImpact != NoImpacts) {
    if (auto* caller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelImpactInterfaceCaller>(compound)) {
      caller->listeners.AppendOnce(this);
      m_impactJoined = true;
    }
  }
  // The on-die listener is always joined. m_onDie is kept so explodeAndDie can raise the owner's
  // death.
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
  m_onDie = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
}

void VantelTriggerExplosion::detachFromCompound(VantelCompoundInterface* compound) {
  if (m_impactJoined) {
    VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
    m_impactJoined = false;
  }
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  m_onDie = nullptr;
}

void VantelTriggerExplosion::startTimer() {
  // A zero delay means no timed trigger.
  if (mTriggerAfterTime == 0.0f)
    return;
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_timerRegistered);
  // Randomises the delay by up to sfrand() × 20 %. For example, 10 s with sfrand() = −0.5 gives 10
  // − 1 = 9 s.
  m_remainingDelay = mTriggerAfterTime + VantelHelper::sfrand() * 0.2f * mTriggerAfterTime;
}

void VantelTriggerExplosion::stopTimer() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_timerRegistered);
}

void VantelTriggerExplosion::onStart() {
  startTimer();
  if (!mParticleEffect.IsEmpty())
    m_effectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffect);
  // Converts the editor layer into the collision group used by spawnExplosion. explode subtracts
  // the offset again to get the layer back.
  m_collisionGroup = mCollisionLayer + CollisionLayer::GroupOffset;
}

void VantelTriggerExplosion::onStop() {
  stopTimer();
}

// Used for reuse: a pooled bullet can explode again, and its timer starts over with a fresh random
// delay.
void VantelTriggerExplosion::rearm() {
  m_armed = true;
  startTimer();
}

bool VantelTriggerExplosion::zoneHitsPlayers(std::int32_t layer) {
  // All and PlayerAndEnemy appear in both this list and zoneHitsEnemies, so such zones hurt both
  // sides.
  return layer == CollisionLayer::All || layer == CollisionLayer::PlayerVehicle || layer == CollisionLayer::EnemyShot ||
         layer == CollisionLayer::PlayerOnly || layer == CollisionLayer::PlayerAndEnemy;
}

bool VantelTriggerExplosion::zoneHitsEnemies(std::int32_t layer) {
  return layer == CollisionLayer::All || layer == CollisionLayer::EnemyVehicle || layer == CollisionLayer::PlayerShot ||
         layer == CollisionLayer::EnemyOnly || layer == CollisionLayer::PlayerAndEnemy;
}

void VantelTriggerExplosion::onImpact(const VantelImpactInfo* impact) {
  if (!impact || !m_owner)
    return;
  // Impacts within 0.05 s of the last explosion are ignored. For example, an explosion at t = 3.00
  // makes an impact at 3.04 do nothing (0.04 is not above 0.05). Since m_lastExplosion starts at
  // 0, impacts in the timer's first 0.05 s are ignored too.
  if (!(timerNow() - m_lastExplosion > kImpactRepeat))
    return;
  const bool staticHit = impact->staticMesh != nullptr;
  const bool entityHit = impact->otherEntity != nullptr;
  switch (mTriggerOnImpact) {
  case StaticsOnly:
    if (!staticHit)
      return;
    break;
  case DynamicsOnly:
    if (!entityHit)
      return;
    break;
  case StaticsAndDynamics:
    if (!staticHit && !entityHit)
      return;
    break;
  // NoImpacts and any unknown value never trigger, even if the component is still joined to impact
  // callers.
  default:
    return;
  }
  explodeAndDie();
}

// Ignores the death's type and source. It explodes only while armed, so after explode has run, the
// death that explodeAndDie raises does nothing here.
void VantelTriggerExplosion::onDie(int, int) {
  if (m_armed && m_owner)
    explode(m_owner->GetPosition());
}

void VantelTriggerExplosion::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only this component's timer event counts. Other senders and ownerless states are ignored.
  if (!data || data->m_pSender != &Vantel::VantelCallback3 || !m_owner)
    return;
  // The delay counts down by frame time, and the component explodes on the first frame it drops
  // below zero.
  m_remainingDelay -= Vantel::frameTime();
  if (m_remainingDelay < 0.0f)
    explodeAndDie();
}

// Callers have already checked m_owner. The death is raised after the explosion, as
// DamageType::Any with no player source, so other on-die listeners of the compound run too.
void VantelTriggerExplosion::explodeAndDie() {
  // The death below can remove this component.
  VSmartPtr<VantelTriggerExplosion> keep = this;
  explode(m_owner->GetPosition());
  if (m_onDie)
    m_onDie->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
}

void VantelTriggerExplosion::explode(const hkvVec3& position) {
  // The blast's damage can kill the owner and remove this component mid-call, so the smart pointer
  // keeps it alive to the end.
  VSmartPtr<VantelTriggerExplosion> keep = this;
  ++m_explosions;
  // Disarmed first: the blast's damage can kill the owner, whose death would
  // explode again.
  stopTimer();
  m_lastExplosion = timerNow();
  m_armed = false;
  if (mCreateExplosion)
    Vantel::spawnExplosion(position, mRadius, mForce, mRadius, mSplashDamage, m_collisionGroup, false, m_source);
  // The zone ticks every 0.1 s. For example, 10 damage per second gives 1.0 per tick, and over a 5
  // s duration about 50 ticks. nextTick is set to now.
  if (mCreateDamageZone && VantelHazardManager::sGlobalManager) {
    const float now = static_cast<float>(timerNow());
    VantelHazardManager::Hazard h;
    h.centre = position;
    h.radius = mRadius;
    h.damagePerTick = mDamagePerSecond * kZoneInterval;
    h.interval = kZoneInterval;
    h.nextTick = now;
    h.endTime = now + mDamageDuration;
    // Turns the stored group back into the editor layer for the side checks.
    h.hitsPlayers = zoneHitsPlayers(m_collisionGroup - CollisionLayer::GroupOffset);
    h.hitsEnemies = zoneHitsEnemies(m_collisionGroup - CollisionLayer::GroupOffset);
    VantelHazardManager::sGlobalManager->addHazard(h);
  }
  // Needs the file loaded in onStart. Without onStart, no particles appear.
  if (!mParticleEffect.IsEmpty() && m_effectFile)
    m_effectFile->CreateParticleEffectInstance(position, hkvVec3());
  // The scorch mark gets a random rotation of 180 × sfrand().
  if (!mWallmark.IsEmpty() && VantelWallmarkManager::sGlobalManager)
    VantelWallmarkManager::sGlobalManager->queueWallmark(position, mWallmark, mWallmarkScale,
                                                         180.0f * VantelHelper::sfrand(), 5.0f);
  if (!mExplodeSound.IsEmpty() && VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(mExplodeSound, 1.0f, &position);
}
