#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "framework/VantelTakeDamageInterface.h"

class VantelDamageInfoProperty;
class VantelLUAEvent;
class VantelOnDieInterfaceCaller;
class VisParticleEffectFile_cl;
class VisParticleEffect_cl;
class VisObject3D_cl;
class VisVariableList_cl;

// The health of a unit: counts accepted damage up to a maximum, tells the
// script ("OnDamage"), the network client (blocks 500 to 502) and the boss
// bars, shows a smoke effect when little health is left, fires percent
// events and, at the maximum, calls the unit's on-die listeners. The numbers
// are published in the unit's VantelDamageInfoProperty.
class VantelDamageable : public IVObjectComponent,
                         public VantelTakeDamageInterface,
                         public VantelBaseComponent,
                         public VantelOnDieInterface {
  VTYPE_DECLARE(VantelDamageable)
public:
  VantelDamageable();
  ~VantelDamageable() override;

  static void VantelDamageable_BuildVarList(VisVariableList_cl* vars);

  // VantelTakeDamageInterface.
  void takeDamage(float amount, int damageType, int source) override;
  void heal(float amount) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  // VantelOnDieInterface: the unit died (whoever called it).
  void onDie(int dieType, int source) override;
  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // Script methods.
  void addHealth(float amount) { heal(amount); }
  void triggerDie();
  void setCanTakeDamage();
  void setCanNotTakeDamage();
  // A percent event: fires once when the damage first reaches percent % of
  // the maximum; a heal below that re-arms it. Holds a reference.
  void addDamageEvent(float percent, VantelLUAEvent* event);

  // The client's handling of the blocks (also reached through the
  // data-block message); bad sizes are reported and ignored.
  void handleDataBlock(unsigned int blockId, const void* data, unsigned int size);

  // Scales the maximum again from the value it had before the factors of
  // the last attachment, now that the compound is known to be a player's
  // buggy (the player component marks it after the buggy's own damageable
  // attached).
  void rescaleMaximum(VantelCompoundInterface* compound);

  // The entity the data blocks are addressed to (the owner after start),
  // and this damageable's number among those whose blocks it carries: 0
  // for the entity's own, 1 and up for its children's in child order. The
  // number travels with every block, so each block reaches the damageable
  // it is about, also when the entity carries several.
  void setNetworkEntity(VisTypedEngineObject_cl* entity, int slot = 0) {
    m_networkEntity = entity;
    m_networkSlot = slot;
  }
  VisTypedEngineObject_cl* getNetworkEntity() const { return m_networkEntity; }
  int getNetworkSlot() const { return m_networkSlot; }
  // Ties the damageables of the networked entity's direct children to it,
  // numbered in child order. On the machine that follows the host
  // (hostDecides) they also stop taking damage: the host's blocks alone
  // change them.
  static void tieChildrenToNetworkEntity(VisObject3D_cl* entity, bool hostDecides);

  float getDamage() const { return m_damage; }
  bool isDead() const { return m_dead; }
  bool canTakeDamage() const { return m_canTakeDamage; }
  int getDamageMask() const { return m_damageMask; }
  // Rebuilds the type mask from mDamageBitmaskSetting (its low five bits).
  void updateDamageMask() { m_damageMask = mDamageBitmaskSetting & 0x1f; }

  // Editor variables.
  float mMaxDamage = 0.0f;
  std::int32_t mDamageBitmaskSetting = 5;
  float mParticleDamageProzentTrigger = 25.0f;
  VString vsParticleEffekt;
  hkvVec3 mParticleOffset;
  BOOL mTriggerDieEvent = TRUE;
  BOOL mApplyMultiplayerDamageFactor = TRUE;
  std::int32_t mIsPartOfBossStage = 0;

private:
  struct DamagePercentEvent {
    float threshold = 0.0f; // fraction of the maximum
    bool fired = false;
    VSmartPtr<VantelLUAEvent> event;
  };

  // The factor of difficulty and mode for the kind of unit (player buggy
  // or not) of the compound.
  float maximumScale(VantelCompoundInterface* compound) const;
  void applyDamage(int damageType, int source);
  void applyHeal(float amount);
  void raiseOnDamage(float amount);
  void sendBlock(unsigned int blockId, const void* words, unsigned int count, bool mustArrive);
  // The network entity while this damageable still rides on it (a part
  // blown off a unit no longer speaks for it); null otherwise.
  VisTypedEngineObject_cl* liveNetworkEntity() const;
  void writeRecord();

  VantelBaseEntity* m_owner = nullptr;
  float m_damage = 0.0f;
  VantelDamageInfoProperty* m_info = nullptr;
  VantelOnDieInterfaceCaller* m_onDieCaller = nullptr;
  VisTypedEngineObject_cl* m_networkEntity = nullptr;
  int m_networkSlot = 0;
  bool m_dead = false;
  int m_damageMask = 0x1f;
  std::vector<DamagePercentEvent> m_percentEvents;
  VSmartPtr<VisParticleEffectFile_cl> m_particleFile;
  VSmartPtr<VisParticleEffect_cl> m_particle;
  bool m_canTakeDamage = true;
  // mMaxDamage before the last attachment scaled it.
  float m_unscaledMaxDamage = 0.0f;
  // The smoke threshold is an absolute amount once started.
  bool m_started = false;
};
