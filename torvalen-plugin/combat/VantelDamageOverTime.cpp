/*
 * Deals timed damage to the unit it sits on. The editor variables set duration, interval, damage
 * per tick, a particle file and a tint. onStart copies duration and interval into countdowns,
 * spawns the particle effect, tints the owner's damageable child parts and registers for the frame
 * callback. Each callback passes the frame time to update, which counts both down and deals one
 * tick through the compound's take-damage caller whenever the interval has elapsed. When the
 * duration runs out, or the unit dies, finish disposes the effect and removes the component. No
 * damage is dealt until attachToCompound has supplied m_takeDamage.
 */
#include "combat/VantelDamageOverTime.h"

#include <cstdio>

#include "combat/DamageType.h"
#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"

VTYPE_IMPLEMENT(VantelDamageOverTime, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageOverTime)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

// Each default given as a string here matches the member initializer in the class, so an unedited
// component behaves the same whether built in code or loaded.
void VantelDamageOverTime::VantelDamageOverTime_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelDamageOverTime;
  vars->AddFloat("mDamageDuration", &C::mDamageDuration, "2.0", "Wie lange in Sekunden soll der Damage dauern?");
  vars->AddFloat("mDamageInterval", &C::mDamageInterval, "0.1",
                 "In welchem Zeitintervall soll der Damage angewandt werden?");
  vars->AddFloat("mDamageOverTime", &C::mDamageOverTime, "1.0", "Wie hoch ist der Schaden pro Zeitintervall?");
  vars->AddString("mParticleEffect", &C::mParticleEffect, "", "Partikeleffekt", "filepicker(.xml)");
  vars->AddColor("mDamageColor", &C::mDamageColor, "255,255,255,255", "Damage Blink Farbe");
}

VantelDamageOverTime::~VantelDamageOverTime() {
  // Passes the same m_registered flag that onStart and onStop pass, so the frame-callback
  // registration is also dropped when onStop never ran.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelDamageOverTime::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mDamageDuration << mDamageInterval << mDamageOverTime << mParticleEffect
       << mDamageColor;
    return;
  }
  // When the version check fails, nothing further is read and every member keeps its current
  // value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelDamageOverTime", ""))
    return;
  // Values are read into locals and copied only after the error check below, so a truncated
  // archive leaves the component unchanged rather than half-loaded.
  float duration = 0, interval = 0, damage = 0;
  VString effect;
  VColorRef color;
  ar >> duration >> interval >> damage >> effect >> color;
  if (ar.hasError())
    return;
  mDamageDuration = duration;
  mDamageInterval = interval;
  mDamageOverTime = damage;
  mParticleEffect = effect;
  mDamageColor = color;
}

void VantelDamageOverTime::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  if (mParticleEffect.IsEmpty())
    return;
  // Loading the effect file lets it report the resources it needs itself.
  if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffect)) {
    effect->GetDependencies(snapshot);
    // The same dependencies also go into the resource manager's export snapshot, unless that is
    // the snapshot passed in, so nothing is added to it twice.
    if (VantelResourceManager::sGlobalManager &&
        &VantelResourceManager::sGlobalManager->getExportSnapshot() != &snapshot)
      effect->GetDependencies(VantelResourceManager::sGlobalManager->getExportSnapshot());
  }
}

void VantelDamageOverTime::SetOwner(VisTypedEngineObject_cl* owner) {
  // The shared helper gets the cached m_owner and the new owner before the engine base records the
  // owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelDamageOverTime::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // The shared type check runs only when the engine's own attach check has passed.
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelDamageOverTime::attachToCompound(VantelCompoundInterface* compound) {
  // As an on-die listener this component has onDie called when the victim dies. m_takeDamage is
  // the compound's take-damage caller, the only route update uses to deal a tick.
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
  m_takeDamage = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound);
}

void VantelDamageOverTime::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  // With the caller cleared, update still counts down and finishes but deals no more damage.
  m_takeDamage = nullptr;
}

void VantelDamageOverTime::onStart() {
  // Every start restarts the full duration and waits a full interval before the first tick, e.g.
  // 2.0 s and 0.1 s give the first tick at 0.1 s.
  m_remaining = mDamageDuration;
  m_toNextTick = mDamageInterval;
  if (!mParticleEffect.IsEmpty())
    setParticleEffect(mParticleEffect);
  // Channels 0 to 255 become 0 to 1 for the shader, e.g. 255 gives 1.0 and 128 about 0.502.
  setDamageColor(mDamageColor.r / 255.0f, mDamageColor.g / 255.0f, mDamageColor.b / 255.0f,
                 mDamageColor.a / 255.0f);
  m_active = true;
  // The frame callback begins only after m_active is set, so the first update already counts down.
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelDamageOverTime::onStop() {
  // Only the frame callback stops; m_active and the effect stay, and a later onStart resets both
  // countdowns.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelDamageOverTime::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // update runs only for the Vantel frame callback; other senders are ignored.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vantel::frameTime());
}

void VantelDamageOverTime::update(float dt) {
  if (!m_active)
    return;
  m_remaining -= dt;
  m_toNextTick -= dt;
  // The duration is checked first, so the frame that uses it up deals no tick even when the
  // interval has also elapsed.
  if (m_remaining <= 0.0f) {
    finish();
    return;
  }
  if (m_toNextTick <= 0.0f) {
    // Resetting to the full interval, rather than adding it, drops the overshoot of a long frame.
    m_toNextTick = mDamageInterval;
    if (m_takeDamage) {
      // The damage can kill the victim, whose death removes this component.
      VSmartPtr<VantelDamageOverTime> keep = this;
      // The hit counts as type Any with no player source, so the victim's damage-type mask cannot
      // filter it out.
      m_takeDamage->callTakeDamage(mDamageOverTime, DamageType::Any, DamageType::NoPlayerSource);
    }
  }
}

void VantelDamageOverTime::onDie(int, int) {
  m_active = false;
  // A death ends the effect at once, disposes the particle and removes this component from the
  // victim.
  finish();
}

void VantelDamageOverTime::finish() {
  // RemoveComponent can drop the last reference to this component; the local smart pointer keeps
  // it alive until finish returns.
  VSmartPtr<VantelDamageOverTime> keep = this;
  m_active = false;
  if (m_effect) {
    m_effect->DisposeObject();
    m_effect = nullptr;
  }
  // The component is removed only while the cached owner is still the engine owner; after an owner
  // change nothing is removed.
  if (m_owner && GetOwner() == m_owner)
    m_owner->RemoveComponent(this);
}

VisParticleEffect_cl* VantelDamageOverTime::getEffect() const {
  return m_effect;
}

void VantelDamageOverTime::setDamageDuration(float seconds) {
  mDamageDuration = seconds;
  // Setting the duration during a run restarts the remaining time to the full new value.
  m_remaining = seconds;
}

void VantelDamageOverTime::setDamageInterval(float seconds) {
  mDamageInterval = seconds;
  // Setting the interval during a run also delays the next tick by a full new interval.
  m_toNextTick = seconds;
}

void VantelDamageOverTime::setParticleEffect(const char* file) {
  // A null file is stored as an empty name, which turns the effect off.
  mParticleEffect = file ? file : "";
  // Without an owner the name is only stored; onStart spawns it later if it is not empty.
  if (!m_owner || mParticleEffect.IsEmpty())
    return;
  VisParticleEffectFile_cl* effectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mParticleEffect);
  if (!effectFile)
    return;
  VisParticleEffect_cl* effect =
      effectFile->CreateParticleEffectInstance(m_owner->GetPosition(), m_owner->GetOrientation());
  if (!effect)
    return;
  // The effect removes itself when finished and, attached to the owner, follows it; finish
  // disposes it earlier if it is still held.
  effect->SetRemoveWhenFinished(true);
  effect->AttachToParent(m_owner);
  m_effect = effect;
}

void VantelDamageOverTime::setDamageColor(float r, float g, float b, float a) {
  // Without an owner nothing is tinted.
  if (!m_owner)
    return;
  char params[160];
  // Builds the shader parameter string, e.g. white at full alpha gives
  // "FlashColor=1.000000,1.000000,1.000000,1.000000", well within the buffer.
  std::snprintf(params, sizeof(params), "FlashColor=%f,%f,%f,%f", r, g, b, a);
  // Only the owner's direct children are visited; the owner's own mesh and deeper descendants are
  // not tinted.
  for (int i = 0; i < m_owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = m_owner->GetChild(i);
    if (!child || !child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      continue;
    auto* part = static_cast<VisBaseEntity_cl*>(child);
    // Only parts that have a damageable component and a mesh with at least one surface qualify,
    // and only surface 0 receives the technique.
    if (!part->Components().GetComponentOfType<VantelDamageable>() || !part->GetMesh() ||
        part->GetMesh()->GetSurfaceCount() == 0)
      continue;
    // Each qualifying part gets its own technique created with the same parameters.
    VSmartPtr<VCompiledTechnique> technique = Vision::Shaders.CreateTechnique("asset_diff_deferred", params);
    if (technique)
      part->GetMesh()->GetSurface(0)->SetTechnique(technique);
  }
}
