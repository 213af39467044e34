#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelTriggerBox;
class VisVariableList_cl;

// Wind, conveyor and booster zones: pushes every physical entity that stays
// in the entity's trigger box along one world direction, optionally in
// proportion to its mass.
//
// The push is a force of mDirection x a x 1000 / 60 newtons (a: the
// strength, scaled by mass when mNormMass is set) acting for the frame's
// time: at 60 frames per second a body gets an impulse of that force times
// 1/60 s per frame, and the same push per second at any other frame rate.
class VantelHavokForceField : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHavokForceField)
public:
  VantelHavokForceField();
  ~VantelHavokForceField() override;

  static void VantelHavokForceField_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  // The trigger box's stay reports; in the editor also the frame's debug cones.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The force (newtons) on a body of `mass` kg; zero with a zero direction.
  hkvVec3 forceFor(float mass) const;

  hkvVec3 mDirection{0.0f, 1.0f, 0.0f};
  float mForceStrength = 1000.0f;
  float mNormMass = -1.0f;
  BOOL mDebug = TRUE;

private:
  void push(VisTypedEngineObject_cl* entity);
  void drawDebug();

  VantelBaseEntity* m_owner = nullptr;
  VSmartPtr<VantelTriggerBox> m_box;
};
