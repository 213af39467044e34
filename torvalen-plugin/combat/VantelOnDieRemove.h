#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VisVariableList_cl;

// Removes its entity at its death (once); its "fx" particle children are
// let go first, so that they fade out on their own.
class VantelOnDieRemove : public IVObjectComponent, public VantelBaseComponent, public VantelOnDieInterface {
  VTYPE_DECLARE(VantelOnDieRemove)
public:
  VantelOnDieRemove() = default;
  ~VantelOnDieRemove() override = default;

  static void VantelOnDieRemove_BuildVarList(VisVariableList_cl*) {}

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
