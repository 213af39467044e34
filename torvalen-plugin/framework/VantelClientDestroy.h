/*
 * Declares a component that keeps only its owner pointer and takes no part in the compound
 * registry.
 */
#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisVariableList_cl;

// For entities that exist only on the host: on a network client the entity
// removes itself at the next game tick.
class VantelClientDestroy : public IVObjectComponent,
                            public IVisCallbackHandler_cl,
                            public VantelBaseComponent {
  VTYPE_DECLARE(VantelClientDestroy)
public:
  VantelClientDestroy() = default;
  ~VantelClientDestroy() override;

  // No editor variables.
  static void VantelClientDestroy_BuildVarList(VisVariableList_cl*) {}

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  // Empty because this component adds no callers or records to the unit's registry.
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  // Set through changeOwner in SetOwner.
  VantelBaseEntity* m_owner = nullptr;
};
