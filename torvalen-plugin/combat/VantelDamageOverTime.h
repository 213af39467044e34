#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VantelTakeDamageInterfaceCaller;
class VisParticleEffect_cl;
class VisVariableList_cl;

// Put on a victim: deals a fixed damage at a fixed interval for a few
// seconds (at most one tick a frame), shows a particle effect on it and
// tints its damageable parts, then removes itself (also at the victim's
// death).
class VantelDamageOverTime : public IVObjectComponent,
                             public VantelBaseComponent,
                             public IVisCallbackHandler_cl,
                             public VantelOnDieInterface {
  VTYPE_DECLARE(VantelDamageOverTime)
public:
  VantelDamageOverTime() = default;
  ~VantelDamageOverTime() override;

  static void VantelDamageOverTime_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void onDie(int dieType, int source) override;

  // One frame of dt seconds.
  void update(float dt);

  // Script methods.
  void setDamageDuration(float seconds);
  void setDamageInterval(float seconds);
  void setDamageOverTime(float damage) { mDamageOverTime = damage; }
  void setParticleEffect(const char* file);
  void setDamageColor(float r, float g, float b, float a);

  bool isActive() const { return m_active; }
  float getRemainingDuration() const { return m_remaining; }
  VisParticleEffect_cl* getEffect() const;

  // Editor variables.
  float mDamageDuration = 2.0f;
  float mDamageInterval = 0.1f;
  float mDamageOverTime = 1.0f;
  VString mParticleEffect;
  VColorRef mDamageColor{255, 255, 255, 255};

private:
  void finish();

  VantelBaseEntity* m_owner = nullptr;
  VantelTakeDamageInterfaceCaller* m_takeDamage = nullptr;
  VSmartPtr<VisParticleEffect_cl> m_effect;
  float m_remaining = 0.0f;
  float m_toNextTick = 0.0f;
  bool m_active = false;
  bool m_registered = false;
};
