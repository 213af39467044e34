#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisVariableList_cl;

// The level-callback component: put on the entity that carries the level
// script, it raises level-wide script events on that entity's script. While
// it runs it is the level information manager's levelCallbacks.
class VantelLUALevelCallbacks : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelLUALevelCallbacks)
public:
  VantelLUALevelCallbacks() = default;
  ~VantelLUALevelCallbacks() override;

  static void VantelLUALevelCallbacks_BuildVarList(VisVariableList_cl* vars);

  // Raises "OnDeathByZ" ("*") on the owner's script, unless the owner's
  // scripts are blocked or it has no script.
  void callOnDeathByZ();

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  VantelBaseEntity* getOwnerEntity() const { return m_ownerEntity; }

private:
  VantelBaseEntity* m_ownerEntity = nullptr;
};
