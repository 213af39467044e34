/*
 * Declares the listener component. It handles the sound manager's per-frame update between onStart
 * and onStop and moves listener 0 to its owner.
 */
#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/audio/VantelSoundVelocity.h"

class VisVariableList_cl;

// Carries the sound system's listener with its owner: the owner's position
// and movement, looking along the owner's x axis.
class VantelFMODListenerPos : public IVObjectComponent,
                              public VantelBaseComponent,
                              public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelFMODListenerPos)
public:
  VantelFMODListenerPos() = default;
  ~VantelFMODListenerPos() override;

  // Registers no variables; the component has no settings.
  static void VantelFMODListenerPos_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  // The owner as an entity; while it is null, updates do nothing.
  VantelBaseEntity* m_ownerEntity = nullptr;
  // Holds the previous position, so each update can turn movement into a velocity.
  VantelSoundVelocity m_velocity;
};
