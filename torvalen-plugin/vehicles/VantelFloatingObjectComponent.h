#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisBaseEntity_cl;
class VantelPhysicalProperty;
class VisVariableList_cl;

// Makes an object hover: it bobs on a sine curve around its start height
// and drifts horizontally after the player's buggy (the entity keyed
// "buggy"). The buggy is looked up again whenever the one followed is gone
// (death and respawn replace it). What a player launched (the drone
// module's drones) follows that player's buggy: both players' buggies are
// keyed "buggy".
class VantelFloatingObjectComponent : public IVObjectComponent,
                                      public VantelBaseComponent,
                                      public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelFloatingObjectComponent)
public:
  VantelFloatingObjectComponent() = default;
  ~VantelFloatingObjectComponent() override;

  static void VantelFloatingObjectComponent_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  // Game callback 4: one hover step on the engine timer.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void step(float dt);
  // Follows the buggy of `player` (0 or 1) from now on, whichever entity the
  // player manager has for it; any other value: the entity keyed "buggy".
  void followPlayer(int player);
  VisBaseEntity_cl* getTarget() const { return m_target; }
  float getPhase() const { return m_phase; }

  float mFloatSpeed = 0.6f;
  float mFloatFactor = 3.0f;
  float mDamping = 2.0f;

private:
  VisBaseEntity_cl* findTarget();

  VantelBaseEntity* m_owner = nullptr;
  VSmartPtr<VisBaseEntity_cl> m_target;
  int m_player = -1;
  float m_phase = 0.0f;
  float m_baseHeight = 0.0f;
};

// Turns an entity to face the direction its rigid body moves in, plus a
// fixed offset (yaw, pitch, roll in degrees); at 1 m/s or less it keeps its
// orientation.
class VantelOrientToVelocity : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelOrientToVelocity)
public:
  VantelOrientToVelocity() = default;
  ~VantelOrientToVelocity() override;

  static void VantelOrientToVelocity_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_physical = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }
  // The main game tick.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  hkvVec3 mOffset;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelPhysicalProperty* m_physical = nullptr;
};
