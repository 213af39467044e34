#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VisVariableList_cl;

// Turns an attached part into loose debris at its death (once): its movers,
// turret, wheel and animation go, it leaves its parent with the parent's
// velocity plus a random kick, falls as a dynamic body on the debris layer
// and is removed 8 seconds later.
class VantelOnDieDetachPhysicalize : public IVObjectComponent,
                                     public VantelBaseComponent,
                                     public VantelOnDieInterface {
  VTYPE_DECLARE(VantelOnDieDetachPhysicalize)
public:
  static constexpr float DespawnDelay = 8.0f;
  static constexpr float DebrisMass = 250.0f;

  VantelOnDieDetachPhysicalize() = default;
  ~VantelOnDieDetachPhysicalize() override = default;

  static void VantelOnDieDetachPhysicalize_BuildVarList(VisVariableList_cl*) {}

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onDie(int dieType, int source) override;

  bool isDone() const { return m_done; }

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_done = false;
};
