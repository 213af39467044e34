#pragma once
#include <cstdint>

#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"

class VisVariableList_cl;

// Damages what its entity runs into (a ram, an enemy vehicle, a bullet), by
// the impact strength between two thresholds, with the ramming player as
// the source. Players never damage each other this way, and a raised shield
// keeps a player from ram damage.
class VantelDamageOnImpact : public IVObjectComponent,
                             public VantelBaseComponent,
                             public VantelImpactInterface {
  VTYPE_DECLARE(VantelDamageOnImpact)
public:
  VantelDamageOnImpact() = default;
  ~VantelDamageOnImpact() override = default;

  static void VantelDamageOnImpact_BuildVarList(VisVariableList_cl* vars);

  // Editor choice of mDamageType, in editor order.
  enum Choice : std::int32_t { ChoiceAny = 0, ChoiceRam, ChoiceShot, ChoiceZone };

  // Damage of an impact strength: linear from mMinDamage at minImpact to
  // mMaxDamage at maxImpact, flat outside; the maximum when both
  // thresholds are equal.
  static float damageFromStrength(float strength, float minImpact, float maxImpact, float minDamage,
                                  float maxDamage);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onImpact(const VantelImpactInfo* impact) override;

  // The player number passed as the damage source (2: no player); the shot
  // sets it on the bullets of a player.
  void setSource(int source) { m_source = source; }
  int getSource() const { return m_source; }
  int getDamageType() const { return m_damageType; }

  // Editor variables.
  float mMinImpact = 10.0f;
  float mMaxImpact = 30.0f;
  float mMinDamage = 0.0f;
  float mMaxDamage = 20.0f;
  VString mDamageSoundEventName;
  std::int32_t mDamageType = ChoiceAny;

  static constexpr float SoundInterval = 0.75f;
  static constexpr float DamageInterval = 0.05f;

private:
  VantelBaseEntity* m_owner = nullptr;
  double m_lastSoundTime = 0.0;
  double m_lastDamageTime = 0.0;
  int m_damageType = 5;
  int m_source = 2;
};

// Damages its own entity when it hits static geometry, other bodies or
// both, at most every half second.
class VantelDamageSelfOnImpact : public IVObjectComponent,
                                 public VantelBaseComponent,
                                 public VantelImpactInterface {
  VTYPE_DECLARE(VantelDamageSelfOnImpact)
public:
  VantelDamageSelfOnImpact() = default;
  ~VantelDamageSelfOnImpact() override = default;

  static void VantelDamageSelfOnImpact_BuildVarList(VisVariableList_cl* vars);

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
  float mMinImpact = 10.0f;
  float mMaxImpact = 30.0f;
  float mMinDamage = 0.0f;
  float mMaxDamage = 20.0f;
  std::int32_t mImpactTyp = 0; // Statics 0, Dynamics 1, Both 2

  static constexpr float SelfDamageInterval = 0.5f;

private:
  VantelBaseEntity* m_owner = nullptr;
  double m_lastSelfDamageTime = 0.0;
  class VantelTakeDamageInterfaceCaller* m_takeDamage = nullptr;
};
