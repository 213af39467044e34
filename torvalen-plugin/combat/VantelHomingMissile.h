#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokRigidBody;
class VantelOnDieInterfaceCaller;
class VisVariableList_cl;

// Flies a missile first up to an intermediate height above its launch point
// (pushed along its heading), then locks on and flies straight at one of
// the nearest enemies (picked at random) or the nearest player; without a
// live target it dives. It faces its flight and dies when its life is over.
class VantelHomingMissile : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHomingMissile)
public:
  enum TargetMode : std::int32_t { NearestEnemy = 0, NearestPlayer = 1 };

  VantelHomingMissile();
  ~VantelHomingMissile() override;

  static void VantelHomingMissile_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One frame of dt seconds.
  void update(float dt);
  // A new flight from where the missile is now (the bullet pool's re-arm):
  // full life, climbing again from here.
  void relaunch();

  bool isLockedOn() const { return m_lockedOn; }
  VantelBaseEntity* getTarget() const { return m_target; }
  // The absolute height of the intermediate target of this launch.
  float getClimbHeight() const { return m_climbHeight; }

  // Editor variables.
  float mSpeed = 25.0f;
  float mLifeTime = 6.0f;
  float mDistance = 100.0f;
  std::int32_t mTargetMode = NearestEnemy;
  float mTemporaryTargetHeight = 12.0f;

private:
  void chooseTarget();
  void face(const hkvVec3& velocity);

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokRigidBody* m_body = nullptr;
  VantelBaseEntity* m_target = nullptr;
  VantelOnDieInterfaceCaller* m_onDie = nullptr;
  float m_lifeLeft = 0.0f;
  float m_climbHeight = 12.0f;
  bool m_lockedOn = false;
  bool m_registered = false;
};
