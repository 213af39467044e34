#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VisVariableList_cl;

// Lets the entity's own script react to its death: listens on the entity's
// on-die caller and raises "OnDie" ("*i": the entity and the die type) on
// the entity's script, once for the component's lifetime.
class VantelTriggerOnDieScriptComponent : public IVObjectComponent,
                                          public VantelBaseComponent,
                                          public VantelOnDieInterface {
  VTYPE_DECLARE(VantelTriggerOnDieScriptComponent)
public:
  VantelTriggerOnDieScriptComponent() = default;
  ~VantelTriggerOnDieScriptComponent() override;

  static void VantelTriggerOnDieScriptComponent_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  // The first call raises the script event; later ones do nothing (also
  // when the first found no script to call).
  void onDie(int dieType, int source) override;

  bool hasFired() const { return m_fired; }

private:
  VantelBaseEntity* m_ownerEntity = nullptr;
  bool m_fired = false;
};
