#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokRigidBody;
class VantelOnDieInterfaceCaller;
class VantelTriggerVolume;
class VisVariableList_cl;

// A breakable obstacle (a gate, a fence): the entity's rigid body becomes a
// trigger volume, and the first body that drives into it breaks it: the
// entity dies ("OnDie" and the on-die listeners, die type Any from nobody),
// its child pieces are flung away from the point of entry along the
// driver's path, and the driver is braked against its direction of travel,
// harder the faster it came. An explosion breaks it the same way. It breaks
// once; only a new start arms it again.
class VantelHavokTrigger : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHavokTrigger)
public:
  VantelHavokTrigger() = default;
  ~VantelHavokTrigger() override;

  static void VantelHavokTrigger_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  // Game callback 2: breaks through once something has entered.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Breaks the obstacle. With an entering body its motion decides; without
  // one (an explosion) `push` and `position` do. A push below 0.000001 m/s
  // breaks nothing.
  void breakThrough(hkvVec3 push, hkvVec3 position);

  bool isArmed() const { return m_armed; }
  VantelTriggerVolume* getVolume() const { return m_volume; }

  float mvForgeDampFactorAtCollision = 40.0f;
  float mVelocityTillMaxDamping = 60.0f; // km/h

private:
  void releaseVolume();

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokRigidBody* m_rigidBody = nullptr;
  VantelOnDieInterfaceCaller* m_onDie = nullptr;
  VantelTriggerVolume* m_volume = nullptr; // one reference held
  bool m_armed = false;
};
