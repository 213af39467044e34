#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpUnaryAction.h"

class VisVariableList_cl;

// Lets one body float on a horizontal water plane: below the plane it is
// pushed up and damped by its velocity, both growing with the square of how
// deep it sits, up to mDepthForMaxForce. Runs in every physics step.
class VantelHavokBuoyancyAction : public hkpUnaryAction {
public:
  VantelHavokBuoyancyAction(hkpEntity* body, float waterPlaneZ, float maxUpForce, float maxDragFactor,
                            float depthForMaxForce);

  // The force on a body at height z moving with `velocity`.
  hkVector4 forceAt(float z, const hkVector4& velocity) const;

  void applyAction(const hkStepInfo& stepInfo) override;

  float m_waterPlaneZ;
  float m_maxUpForce;
  float m_maxDragFactor;
  float m_depthForMaxForce;
};

// Floats the entity's VantelHavokRigidBody on a water plane through a
// buoyancy action. The action copies the values when the component starts.
class VantelHavokBuoyancy : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelHavokBuoyancy)
public:
  VantelHavokBuoyancy() = default;
  ~VantelHavokBuoyancy() override;

  static void VantelHavokBuoyancy_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  VantelHavokBuoyancyAction* getAction() const { return m_action; }
  // Moves the water plane, also for a running action: a body spawned from a
  // prefab (a boat) learns the height of the water it was put on.
  void setWaterPlaneZPos(float z);

  float mWaterPlaneZPos = 0.0f;
  float mMaxUpForce = 40000.0f;
  float mDepthForMaxForce = 0.5f;
  float mMaxDragFactor = 0.25f;

private:
  void releaseAction();

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokBuoyancyAction* m_action = nullptr; // one reference held
};
