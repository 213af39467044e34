#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class hkpRigidBody;
class VantelBaseEntity;
class VantelBoostProperty;
class VantelChassisInfoProperty;
class VantelHavokRigidBody;
class VantelHavokWheelComponent;
class VantelhkpVehicleInstance;
class VantelInputProperty;
class VantelPlayerProperty;
class VantelTorvalenProperty;
class VisVariableList_cl;

// Turns an entity with a VantelHavokRigidBody into a drivable buggy: collects
// the wheel components of its child entities (depth first, in child order),
// builds a vehicle of the physics kit around the chassis body and, after
// every physics step, feeds it from the unit's input, boost and torvalen
// records, moves the wheel entities to their poses and publishes speed and
// airborne state in VantelChassisInfoProperty.
//
// Player buggies carry bInitialise = FALSE: the player manager sets it and
// calls init once the buggy's modules are spawned.
class VantelHavokChassis : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHavokChassis)
public:
  VantelHavokChassis();
  ~VantelHavokChassis() override;

  static void VantelHavokChassis_BuildVarList(VisVariableList_cl* vars);

  // Builds the vehicle (nothing without bInitialise; a warning when it is
  // built already or when there are no wheels).
  void init();
  // A wheel component that goes away: its slot empties and the wheel poses
  // are no longer updated.
  void removeWheel(VantelHavokWheelComponent* wheel);

  // Null while no vehicle exists.
  VantelhkpVehicleInstance* getVehicle() const { return m_vehicle; }
  hkpRigidBody* getChassisBody() const { return m_chassisBody; }
  int getWheelCount() const { return static_cast<int>(m_wheels.size()); }
  VantelHavokWheelComponent* getWheel(int index) const { return m_wheels[static_cast<std::size_t>(index)]; }
  bool isWheelRemoved() const { return m_wheelRemoved; }

  // IVObjectComponent.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  // VantelBaseComponent.
  void onStart() override { init(); }
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  // After every physics step: the per-step update.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Set by the wheel effect zone while the buggy is inside it; copied into
  // the vehicle when it is built.
  float extraLinearDamping = 0.0f;

  // Editor variables.
  float mMaxSteeringAngle = 30.0f;          // degrees
  float mMaxSpeedFullSteeringAngle = 100.0f; // km/h
  float mEngineTorque = 500.0f;
  float mTopSpeed = 130.0f;             // km/h
  float mMaxLinearVelocityKmh = 400.0f; // km/h
  float mKeepUprightForce = 0.0f;       // 0: no righting impulse
  float mBoostForce = 20000.0f;
  float mDrehKraft = 1.0f;                  // factor of the turning impulse
  float mBoostChargeDrehkraftFaktor = 2.5f; // turning factor while the boost charges
  BOOL bInitialise = TRUE;

private:
  void collectWheels(VisTypedEngineObject_cl* object);
  void buildVehicle();
  void removeVehicle();
  void updateAfterStep();

  VantelBaseEntity* m_owner = nullptr;
  std::vector<VantelHavokWheelComponent*> m_wheels;
  VantelInputProperty* m_input = nullptr;
  VantelBoostProperty* m_boost = nullptr;
  VantelChassisInfoProperty* m_chassisInfo = nullptr;
  VantelPlayerProperty* m_player = nullptr;
  VantelTorvalenProperty* m_torvalen = nullptr;
  VantelHavokRigidBody* m_rigidBody = nullptr;
  hkpRigidBody* m_chassisBody = nullptr;
  VantelhkpVehicleInstance* m_vehicle = nullptr;
  bool m_wheelRemoved = false;
  bool m_airborne = false;
};
