#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "framework/VantelTriggerBox.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokWheelComponent;
class VisObject3D_cl;
class VisVariableList_cl;

// A patch of different ground (ice, mud, shallow water) in the volume of
// the entity's trigger box: a buggy inside gets another wheel friction,
// another wheel effect in place of its dust trail, extra linear damping and
// an extra sound in its engine sound. Enter applies the zone, leave undoes
// it; the zone keeps no list of who is inside, so a buggy that leaves one
// zone while still inside another drives on with the defaults until it
// enters a zone again.
class VantelWheelEffectZone : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelWheelEffectZone)
public:
  VantelWheelEffectZone() = default;
  ~VantelWheelEffectZone() override;

  static void VantelWheelEffectZone_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  // The trigger box's enter and leave reports.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VString mParticleEffectFileName;
  VString mDriveThroughSound;
  float mFrictionFactor = 1.0f;
  float mAdditionalLinearDamping = 0.0f;
  BOOL mSetValuesOnEnter = TRUE;
  BOOL mResetValuesOnLeave = TRUE;

private:
  void act(VisTypedEngineObject_cl* entity, bool apply);
  void visitWheels(VisObject3D_cl* object, bool apply);
  void applyTo(VisObject3D_cl* wheelEntity, VantelHavokWheelComponent* wheel);
  void releaseBox();

  VantelBaseEntity* m_owner = nullptr;
  VSmartPtr<VantelTriggerBox> m_box;
  VSmartPtr<VisParticleEffectFile_cl> m_effectFile;
};
