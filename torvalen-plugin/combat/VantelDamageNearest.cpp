/*
 * Runs the area pulse. triggerShot or a direct execute call moves a sphere phantom to the owner
 * and collects closest points. It then damages up to mMaxNumDamageables distinct units with the
 * one-time damage, and for each victim attaches a VantelDamageOverTime and a textured beam when a
 * beam texture and technique exist. update is driven by VantelCallback3 once onStart registers it;
 * it keeps the beams aimed, removes them after mEffectDuration and counts the cooldown down into
 * the player's gauge. Without onStart there is no phantom, so execute finds no hits; onStop and
 * the destructor undo the registration and free the phantom.
 */
#include "combat/VantelDamageNearest.h"

#include <algorithm>

#include "combat/DamageType.h"
#include "combat/VantelDamageOverTime.h"
#include "combat/WeaponSupport.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelServices.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/kit/hkpAllCdPointCollector.h"
#include "physics/kit/hkpSimpleShapePhantom.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/VantelTexturePlane3D.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/HavokManager.h"

VTYPE_IMPLEMENT(VantelDamageNearest, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageNearest)

namespace {
// Written first by Serialize; readVersion checks a loaded archive against it.
constexpr std::uint8_t kArchiveVersion = 2;
constexpr const char* kBeamEffect = "fx_additive_anim";
constexpr const char* kBeamParams = "AnimSpeed=3;UVtiling=1,4";
} // namespace

// Declares the editor-exposed fields with their defaults; the default strings match the header
// initialisers, so editor-created and code-created components start alike.
void VantelDamageNearest::VantelDamageNearest_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelDamageNearest;
  vars->AddFloat("mRadius", &C::mRadius, "10.0", "Wie groß ist der Damage Radius?");
  vars->AddInt("mMaxNumDamageables", &C::mMaxNumDamageables, "3", "Wie viele Damageables soll es maximal betreffen?");
  vars->AddFloat("mEffectDuration", &C::mEffectDuration, "1", "Wie lange in Sekunden bleibt ein Effekt aktiv?");
  vars->AddFloat("mOneTimeDamage", &C::mOneTimeDamage, "5.0", "Wie hoch ist der Schaden pro Treffer?");
  vars->AddFloat("mDamageDuration", &C::mDamageDuration, "3.0", "Wie lange in Sekunden soll der Treffer wirken?");
  vars->AddFloat("mDamageInterval", &C::mDamageInterval, "0.5",
                 "In welchem Zeitintervall soll der Schaden nach einem Treffer gemacht werden?");
  vars->AddFloat("mDamageOverTime", &C::mDamageOverTime, "2.0", "Wie hoch ist der Schaden pro Zeitintervall?");
  // The enum index is stored in mShootCategory and compared in triggerShot, so Primary is 0 and
  // Secondary is 1.
  vars->AddEnum("mShootCategory", &C::mShootCategory, "Primary/Secondary", "Secondary",
                "Zu welcher ShootCategory gehört diese Waffe?");
  // The chosen index plus CollisionLayer::GroupOffset becomes the phantom's collision filter info
  // in onStart.
  vars->AddEnum("mCollisionLayer", &C::mCollisionLayer, CollisionLayer::EditorList, "EnemyOnly",
                "Welcher Collision Layer soll benutzt werden?\nAll: Kollidiert mit Allem (Default)\n"
                "Custom: Setzt die Collision Info einzeln");
  vars->AddString("mEffectTexture", &C::mEffectTexture, "", "Effect Texture für die Plane", "filepicker(.dds)");
  vars->AddString("mParticlesNoHit", &C::mParticlesNoHit, "", "Partikeleffekt wenn nichts getroffen wurde",
                  "filepicker(.xml)");
  vars->AddString("mParticlesPerHit", &C::mParticlesPerHit, "", "Partikeleffekt auf jedem getroffenen Objekt",
                  "filepicker(.xml)");
  vars->AddFloat("mCoolDown", &C::mCoolDown, "2.0", "Cooldown in Sekunden für diese Waffe");
  vars->AddColor("mDamageColor", &C::mDamageColor, "255,255,255,255", "Damage Blink Farbe");
  vars->AddBool("mDebug", &C::mDebug, "FALSE", "Soll eine Debug Sphere gerendert werden? (Nur im Editor)");
  vars->AddString("mSoundEffect", &C::mSoundEffect, "", "Das FMOD Event", "dropdown(FMODEvent)");
}

VantelDamageNearest::VantelDamageNearest() = default;

// Deregistration comes first, so no callback can reach update while the beams and phantom are
// being torn down.
VantelDamageNearest::~VantelDamageNearest() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
  removeBeams();
  removePhantom();
}

// The archive holds the version byte followed by the fields in a fixed order; saving and loading
// must keep that order identical.
void VantelDamageNearest::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mEffectTexture << mParticlesNoHit << mParticlesPerHit << mRadius << mOneTimeDamage
       << mDamageOverTime << mEffectDuration << mDamageDuration << mDamageInterval << mCoolDown
       << mMaxNumDamageables << mShootCategory << mCollisionLayer << mDamageColor
       << static_cast<std::int32_t>(mDebug) << mSoundEffect;
    return;
  }
  // On a version mismatch, readVersion decides what happens to the archive, and every field keeps
  // its current value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelDamageNearest", ""))
    return;
  // Reads go into locals and are copied only after the read succeeds, so a truncated or bad
  // archive never leaves half-loaded settings.
  VString texture, noHit, perHit, sound;
  float radius = 0, oneTime = 0, overTime = 0, effect = 0, duration = 0, interval = 0, coolDown = 0;
  std::int32_t maxNum = 0, category = 0, layer = 0, debug = 0;
  VColorRef color;
  ar >> texture >> noHit >> perHit >> radius >> oneTime >> overTime >> effect >> duration >> interval >> coolDown >>
      maxNum >> category >> layer >> color >> debug >> sound;
  if (ar.hasError())
    return;
  mEffectTexture = texture;
  mParticlesNoHit = noHit;
  mParticlesPerHit = perHit;
  mRadius = radius;
  mOneTimeDamage = oneTime;
  mDamageOverTime = overTime;
  mEffectDuration = effect;
  mDamageDuration = duration;
  mDamageInterval = interval;
  mCoolDown = coolDown;
  mMaxNumDamageables = maxNum;
  mShootCategory = category;
  mCollisionLayer = layer;
  mDamageColor = color;
  // mDebug was saved as a 32-bit integer; any non-zero value turns it on.
  mDebug = debug ? TRUE : FALSE;
  mSoundEffect = sound;
}

// Loads the particle files and the beam texture only to report what they depend on.
void VantelDamageNearest::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The global export snapshot also gets every dependency, unless it is the snapshot already
  // passed in, which would otherwise receive everything twice.
  VResourceSnapshot* exportSnapshot =
      VantelResourceManager::sGlobalManager ? &VantelResourceManager::sGlobalManager->getExportSnapshot() : nullptr;
  for (const VString* file : {&mParticlesNoHit, &mParticlesPerHit}) {
    if (file->IsEmpty())
      continue;
    // A file that fails to load is skipped silently; it adds no dependencies.
    if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(*file)) {
      effect->GetDependencies(snapshot);
      if (exportSnapshot && exportSnapshot != &snapshot)
        effect->GetDependencies(*exportSnapshot);
    }
  }
  if (!mEffectTexture.IsEmpty()) {
    VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(mEffectTexture);
    // A texture that did not load contributes nothing.
    if (texture && texture->IsLoaded()) {
      texture->GetDependencies(snapshot);
      if (exportSnapshot && exportSnapshot != &snapshot)
        texture->GetDependencies(*exportSnapshot);
    }
  }
}

// changeOwner updates m_owner before the base class sees the new owner.
void VantelDamageNearest::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelDamageNearest::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

// The player property is fetched or created here, so execute and update always have a record while
// attached; detach clears it.
void VantelDamageNearest::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
}

void VantelDamageNearest::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = nullptr;
}

// Prepares the component for firing. It must run again after mRadius or mCollisionLayer change,
// because the phantom keeps the shape and layer from its creation.
void VantelDamageNearest::onStart() {
  // Drops any phantom from an earlier start, so a restart neither leaks one nor adds a second to
  // the world.
  removePhantom();
  // Without a physics world or an owner no phantom is built, and every later pulse counts as a
  // miss.
  if (hkpWorld* world = WeaponSupport::physicsWorld(); world && m_owner) {
    // mRadius is in engine units; the scale converts it to physics units.
    auto* sphere = new hkpSphereShape(mRadius * vHavokConversionUtils::GetVision2HavokScale());
    // World changes are bracketed by markForWrite and unmarkForWrite, as the physics world
    // requires for writes.
    world->markForWrite();
    m_phantom = new hkpSimpleShapePhantom(
        sphere, hkTransform(hkQuaternion(), vHavokConversionUtils::VisPosToHkPos(m_owner->GetPosition())),
        static_cast<hkUint32>(mCollisionLayer + CollisionLayer::GroupOffset));
    sphere->removeReference(); // the phantom holds it
    world->addPhantom(m_phantom);
    world->unmarkForWrite();
  }
  // Timers restart from their full durations, and the pulse is ready at once.
  m_effectTime = mEffectDuration;
  m_coolDownLeft = mCoolDown;
  m_effectsActive = false;
  m_ready = true;
  // registerOnce guards with m_registered, so repeated starts do not subscribe twice.
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  // The beam technique is compiled once per start and shared by all beams; if it is null, execute
  // skips beams and their damage over time.
  m_beamTechnique = Vision::Shaders.CreateTechnique(kBeamEffect, kBeamParams);
}

void VantelDamageNearest::onStop() {
  removePhantom();
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

// Removes the phantom from the world only if it is still in one, but always drops this component's
// reference to it.
void VantelDamageNearest::removePhantom() {
  if (!m_phantom)
    return;
  if (hkpWorld* world = WeaponSupport::physicsWorld()) {
    world->markForWrite();
    if (m_phantom->getWorld())
      world->removePhantom(m_phantom);
    world->unmarkForWrite();
  }
  m_phantom->removeReference();
  m_phantom = nullptr;
}

// Each shot trigger from the compound reaches every listener; only the matching category fires
// this weapon.
void VantelDamageNearest::triggerShot(int category) {
  if (category == mShootCategory)
    execute();
}

VisParticleEffect_cl* VantelDamageNearest::getMissEffect() const {
  return m_missEffect;
}

// While cooling down (m_ready false) or ownerless, this does nothing; the sound also plays only
// for a pulse that actually runs.
void VantelDamageNearest::execute() {
  if (!m_ready || !m_owner)
    return;
  // Keeps this component referenced until execute returns, even if a damage handler releases it
  // during the loop.
  VSmartPtr<VantelDamageNearest> keep = this;
  const hkvVec3 position = m_owner->GetPosition();
  if (!mSoundEffect.IsEmpty() && VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(mSoundEffect, 1.0f, &position);

  // Collects every closest point in range. If the phantom is missing or not in a world, the
  // collector stays empty and the pulse takes the miss path.
  hkpAllCdPointCollector collector;
  if (m_phantom) {
    if (hkpWorld* world = m_phantom->getWorld()) {
      world->markForWrite();
      // The phantom follows the owner only at fire time; between pulses it stays where it was.
      m_phantom->setPosition(vHavokConversionUtils::VisPosToHkPos(position));
      m_phantom->getClosestPoints(collector);
      world->unmarkForWrite();
    }
  }
  // m_lastHits reports only this pulse, so a miss reads as zero.
  m_lastHits = 0;
  // A miss neither starts the cooldown nor touches existing beams, so the weapon may fire again on
  // the next trigger.
  if (!collector.hasHit()) {
    // The miss effect is created once and then reused; it is restarted only after it has finished
    // playing.
    if (m_missEffect) {
      if (m_missEffect->IsDead())
        m_missEffect->Restart();
    } else if (!mParticlesNoHit.IsEmpty()) {
      if (VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticlesNoHit)) {
        m_missEffect = file->CreateParticleEffectInstance(position, m_owner->GetOrientation());
        if (m_missEffect) {
          // Kept alive after finishing so it can be restarted, and parented so it moves with the
          // owner.
          m_missEffect->SetRemoveWhenFinished(false);
          m_missEffect->AttachToParent(m_owner);
        }
      }
    }
    return;
  }

  // Sorting puts the nearest points first, so the limit below keeps the closest units.
  collector.sortHits();
  removeBeams();
  // Looks up the damage source once from the player record; it is passed with every hit.
  const int source = WeaponSupport::damageSource(m_record);
  // One hit per unit: a body can give several closest points. The victims
  // are held: the damage can kill and remove them.
  std::vector<VSmartPtr<VantelBaseEntity>> hit;
  for (const hkpRootCdPoint& point : collector.getHits()) {
    // Counts only units that were actually damaged; skipped points do not use up the limit.
    if (m_lastHits >= mMaxNumDamageables)
      break;
    VantelBaseEntity* entity = WeaponSupport::entityOf(point.m_rootCollidableB);
    // Skips the owner, anything in the owner's own compound and units already being removed.
    if (!entity || entity == m_owner ||
        entity->getCompoundInterface() == m_owner->getCompoundInterface() ||
        entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      continue;
    // A second closest point on an already-hit unit is ignored.
    if (std::find(hit.begin(), hit.end(), entity) != hit.end())
      continue;
    VantelTakeDamageInterfaceCaller* caller = WeaponSupport::takeDamageCaller(entity);
    if (!caller)
      continue;
    hit.emplace_back(entity);
    // The beam and damage over time need both a texture name and a compiled technique.
    if (!mEffectTexture.IsEmpty() && m_beamTechnique) {
      auto beam = std::make_unique<VantelTexturePlane3D>();
      beam->setTextur(mEffectTexture);
      beam->setTechnique(m_beamTechnique);
      // A unit that already has a damage over time keeps it unchanged, so repeated pulses do not
      // stack a second one.
      if (!entity->Components().GetComponentOfType<VantelDamageOverTime>()) {
        auto* dot = new VantelDamageOverTime();
        dot->mDamageDuration = mDamageDuration;
        dot->mDamageInterval = mDamageInterval;
        dot->mDamageOverTime = mDamageOverTime;
        dot->mDamageColor = mDamageColor;
        dot->mParticleEffect = mParticlesPerHit;
        // Keeps the new component referenced while AddComponent takes ownership of it.
        VSmartPtr<VantelDamageOverTime> keepDot = dot;
        // Its start sets the particle effect and the colour.
        entity->AddComponent(dot);
      }
      m_beams.emplace_back(VSmartPtr<VantelBaseEntity>(entity), std::move(beam));
      m_effectsActive = true;
      // Places every beam gathered so far, so a beam is visible from the frame it is created.
      placeBeams();
    }
    // The one-time damage comes after the beam has been set up; m_beams and hit both hold the
    // entity, so it survives this call even if the damage kills it.
    caller->callTakeDamage(mOneTimeDamage, DamageType::Any, source);
    ++m_lastHits;
  }
  // Any hit starts the cooldown.
  if (m_lastHits > 0 || !m_beams.empty())
    m_ready = false;
}

// Advances the beam effect and the cooldown; the two run on separate timers.
void VantelDamageNearest::update(float dt) {
  // The debug sphere is drawn only in the editor, at the configured radius.
  if (mDebug && m_owner && Vision::Editor.IsInEditor())
    Vantel::drawDebugSphere(m_owner->GetPosition(), mRadius);
  // Beams are re-aimed each frame while shown. When the time runs out, all of them go at once and
  // the timer refills for the next pulse.
  if (m_effectsActive) {
    placeBeams();
    m_effectTime -= dt;
    if (m_effectTime <= 0.0f) {
      removeBeams();
      m_effectTime = mEffectDuration;
      m_effectsActive = false;
    }
  }
  // Any excess below zero is not carried over. With mCoolDown 2 and dt 0.5, the value goes 1.5,
  // 1.0, 0.5, 0.0, and the fourth frame makes the weapon ready.
  if (!m_ready) {
    m_coolDownLeft -= dt;
    // The gauge is written every cooling frame, including the frame it reaches zero.
    WeaponSupport::writeGauge(m_record, mShootCategory, m_coolDownLeft, mCoolDown);
    if (m_coolDownLeft <= 0.0f) {
      m_ready = true;
      m_coolDownLeft = mCoolDown;
    }
  }
}

// The handler may receive other callbacks; only VantelCallback3 drives update, using the shared
// frame time.
void VantelDamageNearest::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vantel::frameTime());
}

// Each beam is centred halfway between owner and victim and spans the vector between them; an
// owner at (0,0,0) and a victim at (10,0,0) give centre (5,0,0) and span (10,0,0).
void VantelDamageNearest::placeBeams() {
  if (!m_owner)
    return;
  const hkvVec3 from = m_owner->GetPosition();
  for (auto& [entity, beam] : m_beams) {
    const hkvVec3 d = entity->GetPosition() - from;
    WeaponSupport::placeBeam(*beam, from + d * 0.5f, d, 0.75f);
  }
}

// Clears each plane's mesh before the plane is destroyed, then releases the held victims with the
// list.
void VantelDamageNearest::removeBeams() {
  for (auto& [entity, beam] : m_beams)
    beam->clearMeshBuffer();
  m_beams.clear();
}
