#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "physics/kit/hkpContactListener.h"

class VantelHavokRigidBody;
class VisVariableList_cl;

// Listens to the contacts of the entity's VantelHavokRigidBody and queues
// every contact at least mImpactThreshold strong (the separating speed, m/s)
// as an impact (HavokManager::addImpact): with a game entity's body or with
// static level geometry. The contact callback runs inside the physics step.
class VantelHavokImpactSensor : public IVObjectComponent,
                                public VantelBaseComponent,
                                public hkpContactListener {
  VTYPE_DECLARE(VantelHavokImpactSensor)
public:
  VantelHavokImpactSensor() = default;
  ~VantelHavokImpactSensor() override;

  static void VantelHavokImpactSensor_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void contactPointCallback(const hkpContactPointEvent& event) override;

  float mImpactThreshold = 2.0f;

private:
  void stopListening();

  VantelBaseEntity* m_owner = nullptr;
  // Held, so that the component stays readable when a script or the game
  // removes it from the entity before the sensor stops: its Havok body is
  // gone then (and with it the listener), and the sensor finds none.
  VSmartPtr<VantelHavokRigidBody> m_rigidBody;
};
