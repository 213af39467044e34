#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelTriggerShotInterface.h"

class VantelInputProperty;
class VantelPhysicalProperty;
class VantelPlayerProperty;
class VantelTriggerShotInterfaceCaller;
class VisBaseEntity_cl;
class VisParticleEffectFile_cl;
class VisParticleEffect_cl;
class VisSkeletalAnimControl_cl;
class VisVariableList_cl;

// The gun of a buggy, turret or armed enemy: sits on a shot-position entity
// and fires bullet prefabs along its local y axis for one weapon category,
// fanned over a spreading angle with a random inaccuracy, at a limited
// rate. Secondary weapons charge, fire after a delay and cool down (the
// gauge is the display value of the player's property record). A shot can
// also fire on its own (auto trigger) or for a scripted time span.
class VantelShot : public IVObjectComponent,
                   public VantelBaseComponent,
                   public VantelTriggerShotInterface,
                   public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelShot)
public:
  VantelShot() = default;
  ~VantelShot() override;

  static void VantelShot_BuildVarList(VisVariableList_cl* vars);

  enum Category : std::int32_t { Primary = 0, Secondary = 1 };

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
  // VantelTriggerShotInterface: fire input of a category held / let go.
  void triggerShot(int category) override;
  void releaseShot(int category) override;
  // Bursts and auto trigger (main tick); charge release, cooldown and the
  // delayed shot of secondary weapons (second callback).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Script methods.
  void shoot() { triggerShot(Primary); }
  void shootOverTimespan(float seconds);
  void startShootingOverTimespan(float seconds);

  // The angle in degrees of projectile i of count before inaccuracy.
  static float projectileAngle(float spread, int count, int i);
  // The volley of a charge factor: the bullet count and the spread.
  void volley(float chargeFactor, int& count, float& spread, float& speed) const;

  float getChargeFactor() const { return m_chargeFactor; }
  bool isCharging() const { return m_charging; }
  bool isCoolingDown() const { return m_coolingDown; }
  float getRemainingBurstTime() const { return m_burstTime; }
  int getPoolIndex() const { return m_poolIndex; }
  // The bullets the last volley fired, and the volleys so far.
  int getLastVolleySize() const { return m_lastVolleySize; }
  int getShotCount() const { return m_shotCount; }
  // A gun on something a player launched (a drone of the drone module)
  // fires for that player (0 or 1): its bullets' hits and blasts are that
  // player's. Any other value: the gun's own unit decides.
  void setFiringFor(int player) { m_firingFor = player; }
  // The player whose damage the bullets deal, or 2 (no player).
  int bulletSource() const;

  // Editor variables.
  VString vsBulletPrefabName;
  VString vsParticleEffekt;
  VString mShotSoundEventName;
  float mBulletSpeed = 100.0f;
  float mShootFrequency = 2.0f;
  float mVelocityZOffset = 0.0f;
  std::int32_t mProjectileCount = 1;
  float mProjectileSpreadingAngle = 0.0f;
  float mInAccuracySpreadingAngle = 0.0f;
  float mShotDelay = 0.0f;
  std::int32_t mFixedVerticalVelocity = 1; // set by turrets
  BOOL mChargeAffectsBulletSpeed = FALSE;
  BOOL mChargeAffectsBulletCount = FALSE;
  BOOL mChargeAffectsSpreadingAngle = FALSE;
  BOOL mAutoTriggerShot = FALSE;
  BOOL mAreBulletsRecycable = FALSE;
  std::int32_t mShootCategory = Primary;
  VString mAnimationName;
  float mChargeTime = 0.0f;
  float mSecondaryCoolDown = 0.0f;

  bool enabled = true;

private:
  void fire();
  void fireVolley();
  void playShotAnimation();
  bool isPlayersShot() const;
  bool fireHeld() const;
  static float frameTime();
  static double engineTime();

  VantelBaseEntity* m_owner = nullptr;
  int m_poolIndex = -1;
  VSmartPtr<VisParticleEffectFile_cl> m_muzzleFile;
  VSmartPtr<VisParticleEffect_cl> m_muzzle;
  double m_lastShotTime = -1.0e9;
  float m_shotInterval = 0.5f;
  float m_burstTime = 0.0f;
  float m_shotDelayLeft = 0.0f;
  bool m_delayedShotPending = false;
  VantelPhysicalProperty* m_physical = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelPlayerProperty* m_player = nullptr;
  int m_firingFor = -1;
  VisBaseEntity_cl* m_parent = nullptr;
  VSmartPtr<VisSkeletalAnimControl_cl> m_animControl;
  bool m_animationLooked = false;
  bool m_hasAnimation = false;
  VantelTriggerShotInterfaceCaller* m_triggerCaller = nullptr;
  float m_chargeFactor = 1.0f;
  float m_chargeLeft = 0.0f;
  bool m_charging = false;
  float m_coolDownLeft = 0.0f;
  bool m_coolingDown = false;
  bool m_burstRegistered = false;
  bool m_secondaryRegistered = false;
  int m_lastVolleySize = 0;
  int m_shotCount = 0;
};
