#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VantelPhysicalProperty;
class VisBaseEntity_cl;
class VisObject3D_cl;
class VisVariableList_cl;

// An enemy that sucks torvalen out of the nearest player within range: a
// fixed amount at a fixed interval, optionally shown as an object flying
// from the player to the enemy. The enemy's script hears when draining
// starts and stops; when the enemy dies, what it drained is dropped again as
// torvalen pick-ups of at most 1 each.
class VantelTorvalenDrain : public IVObjectComponent,
                            public VantelBaseComponent,
                            public VantelOnDieInterface,
                            public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelTorvalenDrain)
public:
  static constexpr const char* DROP_PREFAB = "prefabs\\collectables\\torvalen_fromEnemy.vprefab";

  VantelTorvalenDrain();
  ~VantelTorvalenDrain() override;

  static void VantelTorvalenDrain_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One game tick with the frame's time step.
  void tick(float dt);

  float getDrainedTotal() const { return m_drainedTotal; }
  int getDrainedForPlayer() const { return m_drainedFor; }
  bool hasDropped() const { return m_dropped; }
  int getFlyingObjectCount() const;

  float mDistance = 15.0f;
  float mTorvalen = 1.0f;
  float mDrainInterval = 0.5f;
  float mSpeed = 5.0f;
  VString mTorvalenPrefab;

private:
  void raise(const char* scriptEvent);
  void moveFlyingObjects(float dt);

  VantelBaseEntity* m_owner = nullptr;
  VantelPhysicalProperty* m_physical = nullptr;
  int m_drainedFor = 3;
  bool m_dropped = false;
  float m_timer = 0.5f;
  float m_drainedTotal = 0.0f;
  std::vector<VSmartPtr<VisObject3D_cl>> m_flying;
};
