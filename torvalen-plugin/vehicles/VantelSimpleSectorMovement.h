#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokTargetAction;
class VantelInputProperty;
class VisVariableList_cl;

// Drives a free-floating rigid body (a hovering enemy or drone) in track
// coordinates: throttle moves it along the track, steering across it and
// yaws it a little, and its height is pulled towards an absolute height.
// Every physics step it sets a velocity and a rotation target on the body's
// shared target action, which turns them into a force and a turn. Off the
// track's sectors (or without a sector map) it holds its place and height.
class VantelSimpleSectorMovement : public IVObjectComponent,
                                   public VantelBaseComponent,
                                   public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelSimpleSectorMovement)
public:
  VantelSimpleSectorMovement() = default;
  ~VantelSimpleSectorMovement() override;

  static void VantelSimpleSectorMovement_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_input = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }

  // After every physics step: the targets for the next one.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void update();

  VantelHavokTargetAction* getTargetAction() const { return m_action; }

  // Editor variables (a component made in code starts with the editor's
  // defaults).
  float mMaxFrontbackVelocity = 30.0f; // m/s along the track at full throttle
  float mMaxLeftRightVelocity = 20.0f; // m/s across it at full steering
  float mMaxForce = 40000.0f;
  float mMaxUpDownCorrectionForce = 50.0f; // vertical target velocity per metre of height error
  float mMaxTorque = 0.5f;                 // the action's angular speed
  float mZTarget = 2.0f;                   // absolute height to hold
  float mSteeringRotation = 5.0f;          // degrees of yaw at full steering

private:
  void releaseAction();

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokTargetAction* m_action = nullptr; // one reference of ours
  VantelInputProperty* m_input = nullptr;
};
