#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "framework/VantelTakeDamageInterface.h"

class VantelDamageInfoProperty;
class VisVariableList_cl;

// Makes a hit entity flash: the damage it takes adds to a flash amount
// (capped at mDamageForMaxBlingBling) that falls by mDamageDecrease per
// second. The materials of blinking objects draw with the pass class
// VantelBlinkShader, which turns the amount of the entity being drawn into
// the shader constant "FlashStrength". Health is not touched.
class VantelBlinkOnDamage : public IVObjectComponent,
                            public VantelBaseComponent,
                            public VantelTakeDamageInterface,
                            public VantelOnDieInterface,
                            public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelBlinkOnDamage)
public:
  VantelBlinkOnDamage() = default;
  ~VantelBlinkOnDamage() override;

  static void VantelBlinkOnDamage_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void OnVariableValueChanged(VisVariable_cl* variable, const char* value) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  // Listeners.
  void takeDamage(float amount, int damageType, int source) override;
  void heal(float) override {}
  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The flash fades over dt seconds.
  void fade(float dt);
  // The flash as a share of its full strength, 0..1.
  float getFlashStrength() const;
  float getAccumulatedDamage() const { return m_accumulated; }
  bool isDead() const { return m_dead; }
  void updateDamageMask() { m_damageMask = static_cast<std::uint32_t>(mDamageBitmaskSetting) & 0x1fu; }

  // Editor variables (the values of a component made in code).
  std::int32_t mDamageBitmaskSetting = 5;
  BOOL mStopBlinkingWhenDead = TRUE;
  float mDamageForMaxBlingBling = 1.0f;
  float mDamageDecrease = 1.0f;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelDamageInfoProperty* m_info = nullptr;
  float m_accumulated = 0.0f;
  std::uint32_t m_damageMask = 0x1fu;
  bool m_dead = false;
  bool m_registered = false;
};
