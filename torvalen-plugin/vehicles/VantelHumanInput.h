#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelInputProperty;
class VantelPlayerProperty;
class VantelTriggerShotInterfaceCaller;
class VisVariableList_cl;

// Connects a player's buggy to the input manager: every main game tick it
// copies the player's input block into the unit's VantelInputProperty and
// drives the unit's weapons through the trigger-shot caller (slot 0 primary,
// slot 1 secondary fire). Fire is ignored for the first half second.
class VantelHumanInput : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelHumanInput)
public:
  static constexpr float FireLockTime = 0.5f;

  VantelHumanInput() = default;
  ~VantelHumanInput() override;

  static void VantelHumanInput_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  // With a compound given, the six input values are cleared first.
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One update (the main game tick).
  void update();

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelTriggerShotInterfaceCaller* m_triggerShot = nullptr;
  VantelPlayerProperty* m_player = nullptr;
  bool m_primaryFireHeld = false;
  bool m_secondaryFireHeld = false;
  float m_fireLockTime = FireLockTime;
};
