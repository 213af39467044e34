/*
 * Declares a game component with no editable variables (its variable-list builder is empty) and no
 * compound work (both compound hooks are empty), so its behaviour lies in onStart and onStop.
 * Besides the owning game entity it keeps one flag, m_observed, and it reports its registered type
 * name as its component type name.
 */
#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisVariableList_cl;

// Makes its entity one of the entities that the engine's trigger boxes
// watch, while the entity runs.
class VantelAddToObservedTriggerEntities : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelAddToObservedTriggerEntities)
public:
  VantelAddToObservedTriggerEntities() = default;
  ~VantelAddToObservedTriggerEntities() override;

  static void VantelAddToObservedTriggerEntities_BuildVarList(VisVariableList_cl*) {}

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_observed = false;
};
