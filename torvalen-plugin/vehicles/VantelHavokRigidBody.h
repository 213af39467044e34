#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelBaseComponent.h"
#include "physics/binding/vHavokRigidBody.h"

class VantelPhysicalProperty;

// The game's rigid body: the engine's rigid body on one of the game's
// collision layers, with a gravity factor and fixed speed limits (300 km/h,
// 3 pi rad/s). After every physics step it publishes the body's motion in
// the unit's VantelPhysicalProperty, while a sibling has asked for it.
class VantelHavokRigidBody : public vHavokRigidBody, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHavokRigidBody)
public:
  static constexpr float MaxLinearVelocity = 83.333336f; // 300 km/h in m/s
  static constexpr float MaxAngularVelocity = 9.424778f; // 3 pi rad/s

  VantelHavokRigidBody() = default;
  ~VantelHavokRigidBody() override;

  static void VantelHavokRigidBody_BuildVarList(VisVariableList_cl* vars);

  // The layer by name (see HavokManager::getCollisionGroupFromName); applied
  // at once to a live body.
  void SetCollisionLayer(const char* layerName);
  // The component of a kit body (null for other bodies and null).
  static VantelHavokRigidBody* VantelFromHkRigidBody(const hkpRigidBody* body);

  VantelBaseEntity* getOwnerEntity() const { return m_ownerEntity; }
  VantelPhysicalProperty* getPhysicalProperty() const { return m_physical; }

  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_physical = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }
  // After every physics step.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Editor variables.
  BOOL bInitialise = TRUE;
  BOOL mInterpolate = FALSE;
  std::int32_t mCollisionLayer = 0; // CollisionLayer::Enum
  float mGravityFactor = 1.0f;

private:
  void applyCollisionLayer();
  void publishMotion();

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelPhysicalProperty* m_physical = nullptr;
};
