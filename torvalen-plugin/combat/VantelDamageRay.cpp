/*
 * Runs a beam weapon on its owner. A triggerShot of the matching category starts a shot and its
 * sound, unless a shot is running or the weapon is cooling down. The constructor registers for the
 * frame callback, so update runs for the component's whole lifetime. While a shot is active, each
 * frame casts a ray of mLength along rayDirection, deals mDamage times the frame time to each
 * distinct other unit hit, and draws the textured beam plane and a particle. When mDuration is
 * used up, the beam is hidden and the cooldown starts, writing the player's gauge each frame.
 * onStart must precede firing, because it creates the beam technique and computes the collision
 * filter.
 */
#include "combat/VantelDamageRay.h"

#include <algorithm>
#include <vector>

#include "combat/DamageType.h"
#include "combat/WeaponSupport.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VDebugRenderInterface.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/kit/hkpAllRayHitCollector.h"
#include "physics/kit/hkpWorld.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/VantelTexturePlane3D.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/HavokManager.h"

VTYPE_IMPLEMENT(VantelDamageRay, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageRay)

namespace {
constexpr std::uint8_t kArchiveVersion = 2;
constexpr const char* kHitSound = "audio/sfx/impacts/bullets/railgun_hit_enemy";
} // namespace

void VantelDamageRay::VantelDamageRay_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelDamageRay;
  vars->AddFloat("mLength", &C::mLength, "50.0", "Wie lang in m ist der Ray?");
  vars->AddFloat("mDuration", &C::mDuration, "0.2", "Wie lang in Sekunden dauert ein Ray an?");
  vars->AddFloat("mCoolDown", &C::mCoolDown, "1.0",
                 "Wie lang in Sekunden dauert es, bis man die Waffe wieder abfeuern kann?");
  // mDamage is a rate per second: update hands fire mDamage * dt, e.g. 1.0 per second and a 0.016
  // s frame give 0.016 per unit hit.
  vars->AddFloat("mDamage", &C::mDamage, "1.0", "Wie hoch ist der Damage pro Sekunde im Ray?");
  vars->AddString("mEffectTexture", &C::mEffectTexture, "", "Effect Texture für die Plane", "filepicker(.dds)");
  vars->AddEnum("mShootCategory", &C::mShootCategory, "Primary/Secondary", "Secondary", "Shoot Cateogory");
  vars->AddString("mParticleEffectFile", &C::mParticleEffectFile, "", "Partikeleffekt", "filepicker(.xml)");
  vars->AddEnum("mCollisionLayer", &C::mCollisionLayer, CollisionLayer::EditorList, "All",
                "Welcher Collision Layer soll benutzt werden?\nAll: Kollidiert mit Allem (Default)\n"
                "Custom: Setzt die Collision Info einzeln");
  // Takes effect only in the editor; see the debug line at the end of fire.
  vars->AddBool("mShowPhysicalRay", &C::mShowPhysicalRay, "FALSE",
                "Soll der physikalische Ray angezeigt werden? (Editor only)");
  vars->AddString("mSoundEventName", &C::mSoundEventName, "", "Das FMOD Event", "dropdown(FMODEvent)");
}

// m_beam exists from construction to destruction, so onStart, hideBeam and fire use it without a
// null check. Registering here means update already runs before onStart.
VantelDamageRay::VantelDamageRay() : m_beam(std::make_unique<VantelTexturePlane3D>()) {
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelDamageRay::~VantelDamageRay() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  // The plane's mesh buffer is cleared before the unique_ptr releases the plane.
  if (m_beam)
    m_beam->clearMeshBuffer();
}

void VantelDamageRay::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mLength << mDuration << mCoolDown << mDamage << mShootCategory << mCollisionLayer
       << mEffectTexture << mParticleEffectFile << static_cast<std::int32_t>(mShowPhysicalRay) << mSoundEventName;
    return;
  }
  // On a version mismatch nothing further is read and the members stay unchanged.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelDamageRay", ""))
    return;
  // Values go into locals and are copied only once the archive reports no error, so a short
  // archive changes nothing.
  float length = 0, duration = 0, coolDown = 0, damage = 0;
  std::int32_t category = 0, layer = 0, show = 0;
  VString texture, particle, sound;
  ar >> length >> duration >> coolDown >> damage >> category >> layer >> texture >> particle >> show >> sound;
  if (ar.hasError())
    return;
  mLength = length;
  mDuration = duration;
  mCoolDown = coolDown;
  mDamage = damage;
  mShootCategory = category;
  mCollisionLayer = layer;
  mEffectTexture = texture;
  mParticleEffectFile = particle;
  // Any non-zero stored value becomes TRUE.
  mShowPhysicalRay = show ? TRUE : FALSE;
  mSoundEventName = sound;
}

void VantelDamageRay::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  if (!mParticleEffectFile.IsEmpty()) {
    // The particle file and the beam texture are reported independently; either may be absent.
    if (VisParticleEffectFile_cl* effect =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffectFile))
      effect->GetDependencies(snapshot);
  }
  if (!mEffectTexture.IsEmpty()) {
    VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(mEffectTexture);
    // Only a texture that actually loaded reports dependencies; a missing file adds nothing.
    if (texture && texture->IsLoaded())
      texture->GetDependencies(snapshot);
  }
}

void VantelDamageRay::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelDamageRay::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelDamageRay::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelTriggerShotInterfaceCaller>(compound, this);
  // m_record is the compound's player property: fire takes the damage source from it and update
  // writes the cooldown gauge into it.
  m_record = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
}

void VantelDamageRay::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = nullptr;
}

void VantelDamageRay::onStart() {
  // The beam only gets a texture and technique when a texture name is set; fire checks the same
  // two conditions, so without a texture no beam is ever drawn.
  m_technique = Vision::Shaders.CreateTechnique("fx_additive_anim", "AnimSpeed=3;UVtiling=1,4");
  if (m_technique && !mEffectTexture.IsEmpty()) {
    m_beam->setTextur(mEffectTexture);
    m_beam->setTechnique(m_technique);
    // Zero alpha keeps the plane invisible until the first fire.
    hideBeam();
  }
  // Both countdowns start full. The layer index is shifted by CollisionLayer::GroupOffset to form
  // the filter info handed to the ray cast.
  m_rayLeft = mDuration;
  m_coolDownLeft = mCoolDown;
  m_filter = mCollisionLayer + CollisionLayer::GroupOffset;
}

bool VantelDamageRay::isBeamVisible() const {
  return m_beamShown;
}

void VantelDamageRay::hideBeam() {
  m_beam->setAlpha(0.0f);
  m_beam->updateMeshBuffer();
  m_beamShown = false;
}

void VantelDamageRay::triggerShot(int category) {
  // A trigger cannot restart or lengthen a running shot, and it is ignored during cooldown or for
  // another category.
  if (category != mShootCategory || m_coolingDown || m_active)
    return;
  m_active = true;
  // The shot sound plays at the owner's position, and only when an event name, the sound manager
  // and an owner all exist.
  if (!mSoundEventName.IsEmpty() && VantelSoundManager::sGlobalManager && m_owner) {
    const hkvVec3 position = m_owner->GetPosition();
    VantelSoundManager::sGlobalManager->triggerSound(mSoundEventName, 1.0f, &position);
  }
}

void VantelDamageRay::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the Vantel frame callback drives update; other senders are ignored.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vantel::frameTime());
}

// Example with the defaults (0.2 s shot, 1.0 s cooldown, 1.0 damage) and 0.08 s frames: the first
// two frames leave 0.12 and 0.04 and fire 0.08 each, so each unit takes 0.16 in total. The third
// frame falls below zero, hides the beam and starts the cooldown, and the cooldown block below
// already runs in that same frame.
void VantelDamageRay::update(float dt) {
  if (m_active) {
    m_rayLeft -= dt;
    if (m_rayLeft > 0.0f) {
      fire(mDamage * dt);
    } else {
      hideBeam();
      // The shot timer is refilled here so the next trigger gets the full duration.
      m_rayLeft = mDuration;
      m_active = false;
      m_coolingDown = true;
    }
  }
  if (m_coolingDown) {
    // The gauge is written before the decrement, so it shows the time left at the start of the
    // frame, starting from the full cooldown.
    WeaponSupport::writeGauge(m_record, mShootCategory, m_coolDownLeft, mCoolDown);
    m_coolDownLeft -= dt;
    if (m_coolDownLeft <= 0.0f) {
      m_coolingDown = false;
      // The cooldown is refilled for the next shot.
      m_coolDownLeft = mCoolDown;
      // The gauge was written before the last step: show the weapon ready.
      WeaponSupport::clearGauge(m_record, mShootCategory);
    }
  }
}

hkvVec3 VantelDamageRay::rayDirection() const {
  // Without an owner the ray points along the x axis.
  hkvVec3 direction = m_owner ? m_owner->GetDirection() : hkvVec3(1.0f, 0.0f, 0.0f);
  // Only an upward z is removed; a downward tilt is kept. The vector is not renormalised, so a
  // facing of (0.6, 0, 0.8) becomes (0.6, 0, 0) and the ray reaches 0.6 times mLength.
  if (direction.z > 0.0f)
    direction.z = 0.0f;
  return direction;
}

void VantelDamageRay::fire(float amount) {
  if (!m_owner)
    return;
  // Damage calls can run code that removes this component; the local smart pointer keeps it alive
  // until fire returns.
  VSmartPtr<VantelDamageRay> keep = this;
  const hkvVec3 start = m_owner->GetPosition();
  const hkvVec3 end = start + rayDirection() * mLength;
  hkpAllRayHitCollector collector;
  // Without a physics world nothing is hit, but the beam and particle are still drawn.
  if (hkpWorld* world = WeaponSupport::physicsWorld()) {
    hkpWorldRayCastInput input;
    input.m_from = vHavokConversionUtils::VisPosToHkPos(start);
    input.m_to = vHavokConversionUtils::VisPosToHkPos(end);
    input.m_filterInfo = static_cast<hkUint32>(m_filter);
    // The cast is bracketed by markForRead and unmarkForRead, as Havok requires for read access to
    // the world.
    world->markForRead();
    world->castRay(input, collector);
    world->unmarkForRead();
  }
  // The units hit, held: the damage can kill and remove them. Each is hit
  // once a frame, the own unit never.
  std::vector<VSmartPtr<VantelBaseEntity>> hit;
  for (const hkpWorldRayCastOutput& output : collector.getHits()) {
    VantelBaseEntity* entity = WeaponSupport::entityOf(output.m_rootCollidable);
    // Skips bodies with no unit or no compound, the owner itself, and any unit sharing the owner's
    // compound, i.e. other parts of the firing unit.
    if (!entity || !entity->getCompoundInterface() || entity == m_owner ||
        entity->getCompoundInterface() == m_owner->getCompoundInterface())
      continue;
    // A unit whose several bodies lie on the ray appears only once, so it takes the amount once
    // per frame.
    if (std::find(hit.begin(), hit.end(), entity) == hit.end())
      hit.emplace_back(entity);
  }
  // The count is taken after filtering and deduplication.
  m_lastHits = static_cast<int>(hit.size());
  // The source is looked up once per fire and used for every unit hit.
  const int source = WeaponSupport::damageSource(m_record);
  for (const VSmartPtr<VantelBaseEntity>& entity : hit) {
    // A unit without a take-damage caller takes no damage, but its hit sound still plays.
    if (VantelTakeDamageInterfaceCaller* caller = WeaponSupport::takeDamageCaller(entity))
      caller->callTakeDamage(amount, DamageType::Any, source);
    if (VantelSoundManager::sGlobalManager) {
      const hkvVec3 at = entity->GetPosition();
      VantelSoundManager::sGlobalManager->triggerSound(kHitSound, 1.0f, &at);
    }
  }

  // The beam: centred from the weapon's carrier (its parent), or from the
  // ray's start without one.
  const hkvVec3 d = end - start;
  // The carrier's position is the base, so the drawn beam can be offset from the physical ray,
  // which starts at the weapon.
  const hkvVec3 base = m_owner->GetParent() ? m_owner->GetParent()->GetPosition() : start;
  if (m_technique && !mEffectTexture.IsEmpty()) {
    // The plane is centred halfway along the ray vector d from the base and spans d.
    WeaponSupport::placeBeam(*m_beam, base + d * 0.5f, d, 0.7f);
    m_beam->setAlpha(1.0f);
    m_beam->updateMeshBuffer();
    m_beamShown = true;
  }
  // The physical ray is drawn as a red debug line only inside the editor.
  if (mShowPhysicalRay && Vision::Editor.IsInEditor())
    Vision::Renderer.GetDebugRenderInterface()->DrawLine(start, end, VColorRef(255, 0, 0, 255), VSimpleRenderState_t());

  // The particle is created once, then moved to the ray start each frame and restarted when dead.
  // Disabling removal on finish keeps the instance alive for this reuse.
  if (m_particle) {
    m_particle->SetPosition(start);
    if (m_particle->IsDead())
      m_particle->Restart();
  } else if (!mParticleEffectFile.IsEmpty()) {
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffectFile)) {
      m_particle = file->CreateParticleEffectInstance(start, m_owner->GetOrientation());
      if (m_particle)
        m_particle->SetRemoveWhenFinished(false);
    }
  }
}
