#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelTriggerShotInterface.h"

class VantelPlayerProperty;
class VisObject3D_cl;
class VisVariableList_cl;

// A weapon slot that raises a shield instead of shooting: the shield prefab
// around the vehicle for a while, during which rams and impact damage do
// not hurt its player; then a cooldown.
class VantelShield : public IVObjectComponent,
                     public VantelBaseComponent,
                     public IVisCallbackHandler_cl,
                     public VantelTriggerShotInterface {
  VTYPE_DECLARE(VantelShield)
public:
  VantelShield() = default;
  ~VantelShield() override;

  static void VantelShield_BuildVarList(VisVariableList_cl* vars);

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
  void triggerShot(int category) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Script method: ends the shield now.
  void removeShield();
  // One frame of dt seconds.
  void update(float dt);

  bool isShieldUp() const { return m_shield != nullptr; }
  bool isCoolingDown() const { return m_coolingDown; }
  float getRemainingShieldTime() const { return m_shieldLeft; }

  // Editor variables.
  float mLifeTime = 15.0f;
  float mCoolDown = 5.0f;
  std::int32_t mShootCategory = 0;
  VString mShieldPrefab;
  VString mSoundEffect;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelPlayerProperty* m_record = nullptr;
  VSmartPtr<VisObject3D_cl> m_shield;
  bool m_coolingDown = false;
  bool m_registered = false;
  float m_shieldLeft = 15.0f;
  float m_coolDownLeft = 5.0f;
};
