#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

#include "framework/VantelTriggerBox.h"
class VisBaseEntity_cl;
class VisVariableList_cl;

// Beside a trigger box: hurts every entity that enters the box at once and,
// each time the zone's one countdown has run out, the next one reported
// staying inside (acid pools, fire).
class VantelDamageZone : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelDamageZone)
public:
  VantelDamageZone() = default;
  ~VantelDamageZone() override;

  static void VantelDamageZone_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // Also refused when the owner carries no trigger box yet.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Script methods.
  void setDamage(float damage) { mDamage = damage; }
  void setDamageInterval(float seconds) { mDamageInterval = seconds; }

  float getCountdown() const { return m_countdown; }

  // Editor variables.
  float mDamageInterval = 1.0f;
  float mDamage = 30.0f;

private:
  void hurt(VisBaseEntity_cl* entity, bool entered);

  VantelBaseEntity* m_owner = nullptr;
  VSmartPtr<VantelTriggerBox> m_box;
  float m_countdown = 0.0f;
  bool m_registered = false;
};
