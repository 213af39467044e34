/*
 * Runs an enemy's death once, when the compound's on-die caller reaches this listener. onDie
 * removes the living components, plays the explosion sound, finishes the enemy's particle
 * children, and makes explosion sets at its "explosionPos" children or at the enemy itself. It
 * then picks the rest of the death from the type that enemyTypeFromKey reads off the object key:
 * water enemies splash, pool bombers blast, gunboats lose their rigid body and the others are
 * flung as debris. Every death that gets that far also gets a despawn timer. GetDependencies
 * reports the effect files and the scorch texture as resources of the scene.
 */
#include "combat/VantelEnemyExplodeOnDie.h"

#include <cstring>
#include <vector>

#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelHelper.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelServices.h"
#include "presentation/VantelWallmarkManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelEnemyExplodeOnDie, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelEnemyExplodeOnDie)

namespace {
// The version Serialize passes to serializeVersion; the component has no variables of its own to
// store.
constexpr std::uint8_t kArchiveVersion = 0;

constexpr const char* kWaterSplash = "particles\\explosion_watersplash.xml";
constexpr const char* kWoodBurst = "particles\\explosion_structure_wood.xml";
constexpr const char* kFireTrail = "particles/trail_fire.xml";
constexpr const char* kExplosion = "particles/explosion.xml";
constexpr const char* kScorchMark = "textures/effects/decal_explosion.dds";
constexpr const char* kExplosionSound = "audio/sfx/explosions/explosion_small";

// What drives and voices an enemy while it lives.
constexpr const char* kLivingComponents[] = {"VantelHavokChassis", "VantelKIInputScriptable",
                                             "VantelSoundOnImpact", "VantelMotorSoundComponent"};

// Loads the effect file through the global particle manager and places one instance at the
// position with a default-constructed orientation. It returns null when the file does not load, so
// callers may test the result or ignore it.
VisParticleEffect_cl* createEffect(const char* file, const hkvVec3& position) {
  VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file);
  return effect ? effect->CreateParticleEffectInstance(position, hkvVec3()) : nullptr;
}
} // namespace

// The type comes from the key's length and first two letters. For example, a 15-character key
// starting with "po" whose character at index 14 is '1' is Poolbomber1, and any other last
// character makes it Poolbomber2. A null key, or any other length or prefix, is Other.
VantelEnemyExplodeOnDie::EnemyType VantelEnemyExplodeOnDie::enemyTypeFromKey(const char* key) {
  if (!key)
    return EnemyType::Other;
  const std::size_t length = std::strlen(key);
  if (length == 12 && std::strncmp(key, "ja", 2) == 0)
    return EnemyType::Jacuzzi;
  if (length == 12 && std::strncmp(key, "gu", 2) == 0)
    return EnemyType::Gunboat;
  if (length == 15 && std::strncmp(key, "po", 2) == 0)
    return key[14] == '1' ? EnemyType::Poolbomber1 : EnemyType::Poolbomber2;
  return EnemyType::Other;
}

void VantelEnemyExplodeOnDie::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelEnemyExplodeOnDie",
                                        " Komponente");
}

void VantelEnemyExplodeOnDie::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  VResourceSnapshot* exportSnapshot = VantelResourceManager::sGlobalManager
                                          ? &VantelResourceManager::sGlobalManager->getExportSnapshot()
                                          : nullptr;
  // Each effect file is loaded so that its own dependencies can be added. When a global resource
  // manager exists and its export snapshot is a different object from the one passed in, the same
  // dependencies go into it as well, so one snapshot never gets them twice.
  for (const char* file : {kWaterSplash, kWoodBurst, kFireTrail, kExplosion}) {
    if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file)) {
      effect->GetDependencies(snapshot);
      if (exportSnapshot && exportSnapshot != &snapshot)
        effect->GetDependencies(*exportSnapshot);
    }
  }
  // The scorch texture is only reported when it has loaded; a texture that fails to load adds
  // nothing.
  VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(kScorchMark);
  if (texture && texture->IsLoaded()) {
    texture->GetDependencies(snapshot);
    if (exportSnapshot && exportSnapshot != &snapshot)
      texture->GetDependencies(*exportSnapshot);
  }
}

// m_owner is handed to changeOwner together with the new owner before the engine's own SetOwner
// runs; onDie does nothing while m_owner is null.
void VantelEnemyExplodeOnDie::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelEnemyExplodeOnDie::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

// Listening on the compound's on-die caller is how onDie gets called; detachFromCompound removes
// the listener again.
void VantelEnemyExplodeOnDie::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelEnemyExplodeOnDie::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

// The counter rises once per call, so a death with two explosionPos children reports 2. The scorch
// size is 3 * (2 + 0.5 * r1), e.g. 6 for r1 = 0 and 7.5 for r1 = 1, with a rotation of 360 * r2;
// no scorch is queued when there is no wallmark manager.
void VantelEnemyExplodeOnDie::spawnExplosionEffects(VisObject3D_cl* at) {
  ++m_explosionSets;
  const hkvVec3 position = at->GetPosition();
  createEffect(kExplosion, position);
  if (VantelWallmarkManager::sGlobalManager) {
    const float r1 = VantelHelper::sfrand();
    const float r2 = VantelHelper::sfrand();
    VantelWallmarkManager::sGlobalManager->queueWallmark(position, kScorchMark, 3.0f * (2.0f + 0.5f * r1),
                                                         360.0f * r2, 5.0f);
  }
  // The trail is attached to the place where it starts, so it moves with that child or with the
  // enemy.
  if (VisParticleEffect_cl* trail = createEffect(kFireTrail, position))
    trail->AttachToParent(at);
}

// m_done makes the death run once; a call made before an owner is set does nothing and does not
// use up that one run.
void VantelEnemyExplodeOnDie::onDie(int, int) {
  if (m_done || !m_owner)
    return;
  m_done = true;
  m_explosionSets = 0;
  // These references keep this component and the owner alive while components are removed from the
  // owner below.
  VSmartPtr<VantelEnemyExplodeOnDie> keep = this;
  VSmartPtr<VantelBaseEntity> owner = m_owner;

  // The drive, AI and sound components go first, so nothing steers or voices the wreck while it is
  // flung.
  for (const char* type : kLivingComponents) {
    if (IVObjectComponent* c = owner->Components().GetComponentOfType(type))
      owner->RemoveComponent(c);
  }
  const EnemyType type = enemyTypeFromKey(owner->GetObjectKey());
  const hkvVec3 position = owner->GetPosition();
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(kExplosionSound, 1.0f, &position);

  // The children as they are now: the effects made below attach children
  // of their own, which are not walked.
  std::vector<VSmartPtr<VisObject3D_cl>> children;
  // A copy is walked because detaching an effect changes the owner's child list; walking the live
  // list by index would skip the child after each one removed.
  for (int i = 0; i < owner->GetNumChildren(); ++i) {
    if (VisObject3D_cl* child = owner->GetChild(i))
      children.emplace_back(child);
  }
  bool explosionPlaceFound = false;
  for (const VSmartPtr<VisObject3D_cl>& child : children) {
    // A child that has left the owner since the copy was made is skipped.
    if (child->GetParent() != owner)
      continue;
    // Effects that were running on the living enemy are set to finish, marked for removal once
    // finished and detached, so they do not ride on the wreck.
    if (child->IsOfType(VisParticleEffect_cl::GetClassTypeId())) {
      auto* effect = static_cast<VisParticleEffect_cl*>(child.GetPtr());
      effect->SetFinished();
      effect->SetRemoveWhenFinished(true);
      effect->DetachFromParent();
    } else if (std::strcmp(child->GetObjectKey(), "explosionPos") == 0) {
      spawnExplosionEffects(child);
      explosionPlaceFound = true;
    }
  }

  // A Jacuzzi only makes a splash and a wood burst just above its position, with no explosion set
  // at the enemy itself and no blast.
  if (type == EnemyType::Jacuzzi) {
    createEffect(kWaterSplash, position + hkvVec3(0.0f, 0.0f, 2.9f));
    createEffect(kWoodBurst, position + hkvVec3(0.0f, 0.0f, 3.0f));
  } else {
    // The enemy itself becomes the explosion place only when no explosionPos child made one. Only
    // the two pool bomber types blast, from 1 below their position, with the enemy vehicle group
    // number passed along.
    if (!explosionPlaceFound)
      spawnExplosionEffects(owner);
    const int enemyGroup = CollisionLayer::EnemyVehicle + CollisionLayer::GroupOffset;
    if (type == EnemyType::Poolbomber1)
      Vantel::spawnExplosion(position - hkvVec3(0.0f, 0.0f, 1.0f), 13.0f, 2500.0f, 10.0f, BomberBlastDamage[0],
                             enemyGroup, false);
    else if (type == EnemyType::Poolbomber2)
      Vantel::spawnExplosion(position - hkvVec3(0.0f, 0.0f, 1.0f), 15.0f, 5000.0f, 10.0f, BomberBlastDamage[1],
                             enemyGroup, false);
  }

  // A gunboat's body is removed outright. Any other body gets an upward velocity of 20 plus 15
  // times r1 and r2 sideways, a random spin of 15 times (r3, r4, r5), lower damping and friction,
  // and the Debris layer.
  if (auto* body = owner->Components().GetComponentOfType<VantelHavokRigidBody>()) {
    if (type == EnemyType::Gunboat) {
      owner->RemoveComponent(body);
    } else {
      const float r1 = VantelHelper::sfrand(), r2 = VantelHelper::sfrand(), r3 = VantelHelper::sfrand(),
                  r4 = VantelHelper::sfrand(), r5 = VantelHelper::sfrand();
      body->SetLinearVelocity(body->GetLinearVelocity() + hkvVec3(15.0f * r1, 15.0f * r2, 20.0f));
      body->SetAngularVelocity(body->GetAngularVelocity() + hkvVec3(r3, r4, r5) * 15.0f);
      body->SetAngularDamping(0.15f);
      body->SetFriction(0.4f);
      body->SetCollisionLayer("Debris");
    }
  }

  // An existing despawn component gets DespawnDelay and is rearmed; otherwise a new one with that
  // delay is added.
  if (auto* despawn = owner->Components().GetComponentOfType<VantelDespawnComponent>()) {
    despawn->SetDespawnDelay(DespawnDelay);
    despawn->rearm();
  } else {
    auto* added = new VantelDespawnComponent();
    added->mDespawnDelay = DespawnDelay;
    owner->AddComponent(added);
  }
}
