#pragma once
#include "engine/core/VisCallback_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VisBaseEntity_cl;
class VisVariableList_cl;

// Marks its entity as an enemy of the level: the enemy is in the level's
// live enemy list from its start until its death or its stop, and its death
// is announced once through OnEnemyDied (data: VantelBaseEntityDataObject
// naming the enemy).
class VantelEnemy : public IVObjectComponent, public VantelBaseComponent, public VantelOnDieInterface {
  VTYPE_DECLARE(VantelEnemy)
public:
  VantelEnemy() = default;
  ~VantelEnemy() override = default;

  static void VantelEnemy_BuildVarList(VisVariableList_cl*) {}

  static VisCallback_cl OnEnemyDied;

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
  void onDie(int dieType, int source) override;

  bool isDone() const { return m_done; }

private:
  static void leaveEnemyList(VisBaseEntity_cl* owner);

  VantelBaseEntity* m_owner = nullptr;
  bool m_done = false;
};
