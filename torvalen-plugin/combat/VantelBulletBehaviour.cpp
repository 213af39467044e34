/*
 * Gives a bullet entity its hit feedback and lets a pool reuse it instead of deleting it. An
 * impact plays the hit sound once and spawns either an entity-hit effect attached to the struck
 * entity or a ground-hit effect at the contact point; dying calls despawn. After initRecycling
 * records the trail effect and marks the bullet pooled, despawn parks the entity out of play and
 * leaves its trail behind. respawn then moves it back, resets its physics, recreates the trails
 * and rearms its sibling components. Stopping or destroying a pooled bullet hands it back to
 * VantelBulletPool.
 */
#include "combat/VantelBulletBehaviour.h"

#include <cstring>
#include <deque>
#include <vector>

#include "combat/VantelBulletPool.h"
#include "combat/VantelDieOnImpact.h"
#include "combat/VantelHomingMissile.h"
#include "combat/VantelTriggerExplosion.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelBulletBehaviour, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBulletBehaviour)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
constexpr const char* kTrailKey = "fx_trail";
constexpr const char* kTrailPlaceKey = "fx_trail_pos";

VisParticleEffectFile_cl* loadEffect(const VString& name) {
  // An empty name loads nothing and gives null, so either effect field may be left blank.
  return name.IsEmpty() ? nullptr : VisParticleGroupManager_cl::GlobalManager().LoadFromFile(name);
}

bool hasKey(const VisObject3D_cl* object, const char* key) {
  // Exact, case-sensitive key match; a null object never matches.
  return object && std::strcmp(object->GetObjectKey(), key) == 0;
}

// Every object below `root`, breadth-first.
template <class F> void forEachChildBreadthFirst(VisObject3D_cl* root, F&& f) {
  // An object's children are queued before f runs on it, so the walk covers the whole subtree.
  // Null entries are skipped, and f returning false ends the walk at once.
  std::deque<VisObject3D_cl*> queue;
  for (int i = 0; i < root->GetNumChildren(); ++i)
    queue.push_back(root->GetChild(i));
  while (!queue.empty()) {
    VisObject3D_cl* object = queue.front();
    queue.pop_front();
    if (!object)
      continue;
    for (int i = 0; i < object->GetNumChildren(); ++i)
      queue.push_back(object->GetChild(i));
    if (!f(object))
      return;
  }
}
} // namespace

void VantelBulletBehaviour::VantelBulletBehaviour_BuildVarList(VisVariableList_cl* vars) {
  using B = VantelBulletBehaviour;
  vars->AddString("mHitSound", &B::mHitSound, "",
                  "Der komplette FMOD Event Pfad (z.b. group1/group2/myevent)", "dropdown(FMODEvent)");
  vars->AddString(
      "mEntityHitParticleEffect", &B::mEntityHitParticleEffect, DefaultEntityHitEffect,
      "Dieser ParticleEffect wird bei einer Kollision mit einem anderen Auto erstellt. Kann auch leer "
      "sein.",
      "filepicker(.xml)");
  vars->AddString(
      "mGroundHitParticleEffect", &B::mGroundHitParticleEffect, DefaultGroundHitEffect,
      "Dieser ParticleEffect wird bei einer Kollision mit dem Boden / Wänden erstellt. Kann auch leer "
      "sein.",
      "filepicker(.xml)");
}

VantelBulletBehaviour::~VantelBulletBehaviour() {
  if (m_pooled && VantelBulletPool)
    VantelBulletPool->releaseBullet(this);
}

BOOL VantelBulletBehaviour::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelBulletBehaviour::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelBulletBehaviour::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Order: version, sound, entity-hit effect, ground-hit effect.
    ar << kArchiveVersion << mHitSound << mEntityHitParticleEffect << mGroundHitParticleEffect;
    return;
  }
  // Version 0 holds only the sound; the effects keep their defaults.
  std::uint8_t version = 0;
  // The members are assigned only after a read without error, so a broken archive keeps the
  // current values.
  VString sound, entityHit = DefaultEntityHitEffect, groundHit = DefaultGroundHitEffect;
  ar >> version >> sound;
  if (version >= 1)
    ar >> entityHit >> groundHit;
  if (ar.hasError())
    return;
  mHitSound = sound;
  mEntityHitParticleEffect = entityHit;
  mGroundHitParticleEffect = groundHit;
}

void VantelBulletBehaviour::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The effect files are loaded here so their dependencies join the snapshot; empty names are
  // skipped.
  for (const VString* name : {&mEntityHitParticleEffect, &mGroundHitParticleEffect}) {
    if (VisParticleEffectFile_cl* file = loadEffect(*name))
      file->GetDependencies(snapshot);
  }
}

void VantelBulletBehaviour::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  CI::addListener<VantelImpactInterfaceCaller>(compound, this);
  CI::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelBulletBehaviour::detachFromCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  CI::removeListener<VantelImpactInterfaceCaller>(compound, this);
  CI::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelBulletBehaviour::onStart() {
  // The effect files are resolved on each start, so a changed name takes effect at the next start.
  m_entityHitFile = loadEffect(mEntityHitParticleEffect);
  m_groundHitFile = loadEffect(mGroundHitParticleEffect);
}

void VantelBulletBehaviour::onStop() {
  if (m_pooled && VantelBulletPool)
    VantelBulletPool->releaseBullet(this);
  // Cleared so the destructor does not hand the bullet back a second time.
  m_pooled = false;
}

void VantelBulletBehaviour::onImpact(const VantelImpactInfo* impact) {
  // m_impactHandled lets only the first impact count until respawn clears it; later contacts on
  // the same flight give neither sound nor effect.
  if (m_impactHandled || !impact || !m_owner)
    return;
  m_impactHandled = true;
  if (VantelSoundManager::sGlobalManager) {
    const hkvVec3 position = m_owner->GetPosition();
    VantelSoundManager::sGlobalManager->triggerSound(mHitSound, 1.0f, &position);
  }
  // A hit on another entity attaches the effect to that entity so it moves with it; otherwise the
  // ground effect stays free at the contact point.
  if (impact->otherEntity) {
    if (m_entityHitFile) {
      if (VisParticleEffect_cl* effect = m_entityHitFile->CreateParticleEffectInstance(
              impact->contactPosition, m_owner->GetOrientation()))
        effect->AttachToParent(impact->otherEntity);
    }
  } else if (m_groundHitFile) {
    m_groundHitFile->CreateParticleEffectInstance(impact->contactPosition, m_owner->GetOrientation());
  }
}

void VantelBulletBehaviour::onDie(int, int) {
  despawn();
}

void VantelBulletBehaviour::initRecycling() {
  if (!m_owner)
    return;
  // Stops at the first object keyed fx_trail; the source file, local position and orientation are
  // kept only when that object is a particle effect.
  forEachChildBreadthFirst(m_owner, [this](VisObject3D_cl* object) {
    if (!hasKey(object, kTrailKey))
      return true;
    if (auto* trail = dynamic_cast<VisParticleEffect_cl*>(object)) {
      m_trailFile = trail->GetSourceEffect();
      m_trailLocalPosition = trail->GetLocalPosition();
      m_trailLocalOrientation = trail->GetLocalOrientation();
    }
    return false;
  });
  // From now on despawn parks the bullet instead of removing the entity.
  m_removeOnEnd = false;
  m_pooled = true;
  if (auto* despawn = m_owner->Components().GetComponentOfType<VantelDespawnComponent>())
    despawn->setBulletLink(this);
}

void VantelBulletBehaviour::despawn() {
  if (!m_owner)
    return;
  // When m_removeOnEnd is set, the entity is removed rather than parked; the flag is cleared first
  // so a repeated call does not remove it again.
  if (m_removeOnEnd) {
    m_removeOnEnd = false;
    m_owner->Remove();
    return;
  }
  // A bullet that is not pooled or is already parked is left as it is, so a second despawn does
  // nothing.
  if (!m_pooled || m_parked)
    return;
  // The trail fades out where it is.
  std::vector<VisObject3D_cl*> trails;
  // The trails are gathered first and detached afterwards, because detaching during the walk would
  // change the child lists being walked.
  forEachChildBreadthFirst(m_owner, [&trails](VisObject3D_cl* object) {
    if (hasKey(object, kTrailKey))
      trails.push_back(object);
    return true;
  });
  for (VisObject3D_cl* object : trails) {
    if (auto* trail = dynamic_cast<VisParticleEffect_cl*>(object))
      trail->SetFinished();
    object->DetachFromParent();
  }
  if (auto* body = m_owner->Components().GetComponentOfType<VantelHavokRigidBody>())
    body->Deactivate();
  // Parked at x = 0, y = 0 and ParkHeight with its body deactivated until respawn.
  m_owner->SetPosition(hkvVec3(0.0f, 0.0f, ParkHeight));
  m_parked = true;
}

void VantelBulletBehaviour::respawn(const hkvVec3& position, const hkvVec3& orientation) {
  if (!m_owner)
    return;
  // The flags are reset first so impacts and despawns count again on the new flight.
  m_impactHandled = false;
  m_parked = false;
  if (auto* despawn = m_owner->Components().GetComponentOfType<VantelDespawnComponent>()) {
    despawn->setBulletLink(this);
    despawn->rearm();
  }
  m_owner->SetOrientation(orientation);
  m_owner->SetPosition(position);
  if (auto* body = m_owner->Components().GetComponentOfType<VantelHavokRigidBody>()) {
    // The velocities are zeroed so the last flight's motion does not carry over, and the body is
    // moved to the new pose inside the write lock; it is activated after the lock is released.
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    if (module)
      module->MarkForWrite();
    body->SetLinearVelocity(hkvVec3());
    body->SetAngularVelocity(hkvVec3());
    body->SetPosition(position);
    body->SetOrientation(orientation);
    if (module)
      module->UnmarkForWrite();
    body->Activate();
  }
  // Trails return only if initRecycling found one. Each object keyed fx_trail_pos gets a new
  // trail, or the bullet itself does when there is none, using the recorded local pose.
  if (m_trailFile) {
    std::vector<VisObject3D_cl*> places;
    forEachChildBreadthFirst(m_owner, [&places](VisObject3D_cl* object) {
      if (hasKey(object, kTrailPlaceKey))
        places.push_back(object);
      return true;
    });
    if (places.empty())
      places.push_back(m_owner);
    for (VisObject3D_cl* parent : places) {
      VisParticleEffect_cl* trail =
          m_trailFile->CreateParticleEffectInstance(parent->GetPosition(), parent->GetOrientation());
      if (!trail)
        continue;
      trail->AttachToParent(parent);
      trail->SetObjectKey(kTrailKey);
      trail->SetLocalOrientation(m_trailLocalOrientation);
      trail->SetLocalPosition(m_trailLocalPosition);
      // Called after the local pose is set, so the spawn position is moved to the trail's new
      // place.
      trail->TeleportSpawnPosition();
    }
  }
  // Sibling components are reset for the new flight; each one is optional.
  if (auto* die = m_owner->Components().GetComponentOfType<VantelDieOnImpact>())
    die->rearm();
  if (auto* explosive = m_owner->Components().GetComponentOfType<VantelTriggerExplosion>())
    explosive->rearm();
  if (auto* missile = m_owner->Components().GetComponentOfType<VantelHomingMissile>())
    missile->relaunch();
}
