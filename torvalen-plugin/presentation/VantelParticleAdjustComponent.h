/*
 * Declares the speed-driven particle component, which joins the engine component, the shared
 * Vantel component interface and the tick callback handler.
 */
#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelChassisInfoProperty;
class VisVariableList_cl;

// Scales a vehicle's particle effect (the owner's first child) with its
// speed: intensity (v / mMaxGeschwindigkeit)^2.25, at least mMinIntensity,
// full above mMaxGeschwindigkeit km/h. An owner without a child effect has
// nothing to adjust.
class VantelParticleAdjustComponent : public IVObjectComponent,
                                      public VantelBaseComponent,
                                      public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelParticleAdjustComponent)
public:
  VantelParticleAdjustComponent() = default;
  ~VantelParticleAdjustComponent() override;

  static void VantelParticleAdjustComponent_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  // Once the property is dropped, step reads a speed of 0, so the effect falls to mMinIntensity.
  void detachFromCompound(VantelCompoundInterface*) override { m_chassisInfo = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void step();

  float getIntensity() const { return m_intensity; }
  VisParticleEffect_cl* getEffect() const { return m_effect; }

  float mMinIntensity = 0.1f;
  float mMaxGeschwindigkeit = 100.0f;

private:
  // Passed to VantelBaseComponent::changeOwner in SetOwner; onStart reads its first child.
  VantelBaseEntity* m_owner = nullptr;
  VantelChassisInfoProperty* m_chassisInfo = nullptr;
  // Holds a reference to the effect until onStop releases it.
  VSmartPtr<VisParticleEffect_cl> m_effect;
  // The last value step computed; 0 before the first step.
  float m_intensity = 0.0f;
  // Guards registerOnce and deregisterOnce, so onStop and the destructor can both deregister.
  bool m_registered = false;
};
