#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelTriggerShotInterface.h"

class VantelPlayerProperty;
#include "framework/VantelTriggerBox.h"
class VisBaseEntity_cl;
class VisVariableList_cl;

// Pushes objects away from its entity (blast wave) or pulls them towards
// it (magnetizer): the nearest enemies, or whatever is inside its trigger
// box, get a force that falls off linearly with distance after every
// physics step for a short time.
class VantelPushNPullObjects : public IVObjectComponent,
                               public VantelBaseComponent,
                               public IVisCallbackHandler_cl,
                               public VantelTriggerShotInterface {
  VTYPE_DECLARE(VantelPushNPullObjects)
public:
  enum Mode : std::int32_t { NearestEnemies = 0, TriggerBox = 1 };

  VantelPushNPullObjects() = default;
  ~VantelPushNPullObjects() override;

  static void VantelPushNPullObjects_BuildVarList(VisVariableList_cl* vars);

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

  // One physics step of dt seconds.
  void step(float dt);
  // The force on a body at offset v from the owner (zero out of reach, at
  // the owner's own position, or for the own unit).
  hkvVec3 forceAt(const hkvVec3& v, float mass, float dt) const;

  bool isActive() const { return m_active; }
  int getVictimCount() const { return static_cast<int>(m_victims.size()); }

  // Editor variables.
  float mDistance = 50.0f;
  std::int32_t mNumberOfEnemies = 16;
  float mStrength = 100.0f;
  float mNormMass = -1.0f;
  float mDuration = 0.5f;
  float mCoolDown = 1.0f;
  std::int32_t mShootCategory = 1;
  std::int32_t mMode = TriggerBox;

private:
  void push(VisBaseEntity_cl* victim, float dt);

  VantelBaseEntity* m_owner = nullptr;
  VantelPlayerProperty* m_record = nullptr;
  VSmartPtr<VantelTriggerBox> m_box;
  // Held for the push: a victim can be removed meanwhile.
  std::vector<VSmartPtr<VisBaseEntity_cl>> m_victims;
  float m_timeLeft = 0.5f;
  float m_coolDownTime = 1.0f;
  bool m_active = false;
  bool m_registered = false;
};
