/*
 * Scales a particle effect with the speed held in a compound's chassis info. attachToCompound
 * fetches that property, and onStart registers for the Vantel::VantelCallback3 tick and picks up
 * the owner's first child if it is a particle effect. Each tick, step turns the speed into an
 * intensity. onStop lets the effect finish and leaves the tick.
 */
#include "presentation/VantelParticleAdjustComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "vehicles/VantelChassisInfoProperty.h"

VTYPE_IMPLEMENT(VantelParticleAdjustComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelParticleAdjustComponent)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelParticleAdjustComponent::VantelParticleAdjustComponent_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelParticleAdjustComponent;
  vars->AddFloat("mMinIntensity", &C::mMinIntensity, "0.1",
                 "Was ist die minimal Intensität mit der die KOmponente rechnen soll ? [0..1]");
  vars->AddFloat("mMaxGeschwindigkeit", &C::mMaxGeschwindigkeit, "100",
                 "Maximalgeschwindigkeit (km/h) bei der die Intensität 1 ( 100% sein soll )");
}

VantelParticleAdjustComponent::~VantelParticleAdjustComponent() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

BOOL VantelParticleAdjustComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // Both the engine's check and the shared Vantel check must pass.
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelParticleAdjustComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelParticleAdjustComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mMinIntensity << mMaxGeschwindigkeit;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelParticleAdjustComponent",
                                        " Komponente"))
    return;
  // Reads into locals first, so a failed read keeps the current values.
  float minimum = 0.0f, maximum = 0.0f;
  ar >> minimum >> maximum;
  if (ar.hasError())
    return;
  mMinIntensity = minimum;
  mMaxGeschwindigkeit = maximum;
}

void VantelParticleAdjustComponent::attachToCompound(VantelCompoundInterface* compound) {
  // Gets the compound's chassis info, creating it if it is absent.
  m_chassisInfo = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
}

void VantelParticleAdjustComponent::onStart() {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  m_effect = nullptr;
  // The effect is looked up again on each start, and only child 0 is checked.
  VisObject3D_cl* child = m_owner && m_owner->GetNumChildren() > 0 ? m_owner->GetChild(0) : nullptr;
  if (child && child->IsOfType(VisParticleEffect_cl::GetClassTypeId()))
    m_effect = static_cast<VisParticleEffect_cl*>(child);
}

void VantelParticleAdjustComponent::onStop() {
  if (m_effect) {
    // Lets the effect play out and remove itself instead of being cut off.
    m_effect->SetRemoveWhenFinished(true);
    m_effect->SetFinished();
  }
  m_effect = nullptr;
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelParticleAdjustComponent::step() {
  // Nothing to adjust without an effect.
  if (!m_effect)
    return;
  // Speed × 3.6 turns m/s into km/h; without chassis info, v is 0.
  const float v = m_chassisInfo ? m_chassisInfo->speed * 3.6f : 0.0f;
  float f = 1.0f;
  // A mMaxGeschwindigkeit of 0 keeps f at 1, full intensity; a negative speed gives f 0.
  if (mMaxGeschwindigkeit != 0.0f)
    f = v < 0.0f ? 0.0f : (v > mMaxGeschwindigkeit ? 1.0f : v / mMaxGeschwindigkeit);
  // At a maximum of 100: 25 m/s is 90 km/h, f is 0.9 and 0.9^2.25 ≈ 0.79. At 10 km/h, 0.1^2.25 ≈
  // 0.006, which is raised to the default mMinIntensity of 0.1.
  m_intensity = std::max(std::pow(f, 2.25f), mMinIntensity);
  m_effect->SetIntensity(m_intensity);
}

void VantelParticleAdjustComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    step();
}
