/*
 * Makes a light flicker from the game tick. SetOwner records the light's intensity, radius and
 * position as bases and registers for Vantel::VantelCallback3. On each tick, OnHandleCallback
 * passes the timer's frame time to step, which advances the noise and sets the light from the
 * bases and the noise value. Because every tick starts again from the stored bases, the offsets
 * never add up over time. Serialize stores the three tuning values behind a version byte.
 */
#include "presentation/VantelFlickeringLight.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"

VTYPE_IMPLEMENT(VantelFlickeringLight, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelFlickeringLight)

namespace {
// Written before the fields; readVersion checks it on load.
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelFlickeringLight::VantelFlickeringLight_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelFlickeringLight;
  vars->AddFloat("mFlickeringStrength", &C::mFlickeringStrength, "0.25",
                 "Um wieviel prozent soll das Licht maximal ab- und zunehmen?");
  vars->AddFloat("mFlickeringFrequency", &C::mFlickeringFrequency, "5",
                 "Wie extrem soll das Flackern sein? (mehr = hochfrequenter)");
  vars->AddFloat("mMaxZOffset", &C::mMaxZOffset, "0.25",
                 "Wie weit soll das Licht hoch und runter versetzt werden? (in meter)");
}

VantelFlickeringLight::VantelFlickeringLight() {
  // Takes the member's initial value; Serialize sets noise.frequency again when a saved frequency
  // is loaded.
  noise.frequency = mFlickeringFrequency;
  noise.persistence = 0.5f;
  noise.lacunarity = 2.0f;
  noise.octaves = 2;
  // A random start 10 to 30 s into the noise.
  noise.update((VantelHelper::sfrand() * 0.5f + 1.0f) * 20.0f);
}

VantelFlickeringLight::~VantelFlickeringLight() {
  // m_registered makes this a no-op if the component never registered or has already left, so a
  // destroyed component gets no more ticks.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

BOOL VantelFlickeringLight::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!object || !object->IsOfType(VisLightSource_cl::GetClassTypeId())) {
    error = "VantelFlickeringLight can only be attached to VisLightSource_cl";
    return FALSE;
  }
  return TRUE;
}

void VantelFlickeringLight::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // An owner that is not a light source leaves m_light null, which turns step into a no-op and
  // takes the component off the tick.
  m_light = owner && owner->IsOfType(VisLightSource_cl::GetClassTypeId())
                ? static_cast<VisLightSource_cl*>(owner)
                : nullptr;
  if (m_light) {
    // The bases are read once, at attach; changes other code makes to the light's intensity or
    // radius are overwritten on the next tick.
    m_baseIntensity = m_light->GetIntensity();
    m_baseRadius = m_light->GetRadius();
    m_basePosition = m_light->GetPosition();
    Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  } else {
    Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
  }
}

void VantelFlickeringLight::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mFlickeringStrength << mFlickeringFrequency << mMaxZOffset;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelFlickeringLight", " Komponente"))
    return;
  // Reads into locals and assigns them only if the whole read succeeded, so a broken archive keeps
  // the current values.
  float strength = 0.0f, frequency = 0.0f, zOffset = 0.0f;
  ar >> strength >> frequency >> zOffset;
  if (ar.hasError())
    return;
  mFlickeringStrength = strength;
  mFlickeringFrequency = frequency;
  mMaxZOffset = zOffset;
  noise.frequency = frequency;
}

void VantelFlickeringLight::step(float dt) {
  if (!m_light)
    return;
  noise.update(dt);
  const float n = noise.value;
  // Intensity is base × (1 + n × strength): base 100, strength 0.75 and n 0.4 give 130.
  m_light->SetIntensity(m_baseIntensity * n * mFlickeringStrength + m_baseIntensity);
  // The engine keeps a light's radius above 0.
  const float radius = m_baseRadius * n * mFlickeringStrength + m_baseRadius;
  if (radius > 0.0f)
    m_light->SetRadius(radius);
  // With a zero offset the position is never written, so the light is not pinned to its base
  // position.
  if (mMaxZOffset != 0.0f)
    m_light->SetPosition(hkvVec3(m_basePosition.x, m_basePosition.y, m_basePosition.z + mMaxZOffset * n));
}

void VantelFlickeringLight::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback3)
    return;
  IVTimer* timer = Vision::GetTimer();
  // Without a timer the step runs with dt 0: the noise does not advance, but the light is still
  // set.
  step(timer ? timer->GetTimeDifference() : 0.0f);
}
