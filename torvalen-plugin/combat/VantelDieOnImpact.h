#pragma once
#include <cstdint>

#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"

class VantelOnDieInterfaceCaller;
class VisVariableList_cl;

// Which impacts count for the impact components: hits of static geometry,
// of other bodies, or both.
struct ImpactKind {
  enum Enum : std::int32_t { Statics = 0, Dynamics = 1, Both = 2 };
  // Whether an impact with these parts counts for the kind (any other
  // value: none).
  static bool counts(std::int32_t kind, bool staticMeshHit, bool entityHit);
};

// Kills its own entity at the first impact of the chosen kind: "OnDie" on
// the script and every on-die listener, once. The bullet pool re-arms it.
class VantelDieOnImpact : public IVObjectComponent, public VantelBaseComponent, public VantelImpactInterface {
  VTYPE_DECLARE(VantelDieOnImpact)
public:
  VantelDieOnImpact() = default;
  ~VantelDieOnImpact() override = default;

  static void VantelDieOnImpact_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onImpact(const VantelImpactInfo* impact) override;

  // Script method: dies now, whatever the impact kind; nothing once dead.
  void triggerDie();
  bool hasDied() const { return m_died; }
  // The pool's re-arm.
  void rearm() { m_died = false; }

  std::int32_t mImpactTyp = ImpactKind::Statics;

private:
  void die();

  VantelBaseEntity* m_owner = nullptr;
  bool m_died = false;
  VantelOnDieInterfaceCaller* m_onDie = nullptr;
};

// Knocks the body that hits its entity away along a fixed local direction,
// at most once per cool-down, with an animation and the script event
// "OnBump".
class VantelBumper : public IVObjectComponent, public VantelBaseComponent, public VantelImpactInterface {
  VTYPE_DECLARE(VantelBumper)
public:
  VantelBumper() = default;
  ~VantelBumper() override = default;

  static void VantelBumper_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onImpact(const VantelImpactInfo* impact) override;

  // Editor variables.
  hkvVec3 mBumpDirection{1.0f, 0.0f, 0.0f};
  float mBumpStrength = 2000.0f;
  float mCoolDown = 1.0f;
  VString mBumpAnimation;

private:
  VantelBaseEntity* m_owner = nullptr;
  double m_lastBumpTime = 0.0;
};
