#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"
#include "framework/VantelOnDieInterface.h"

class VantelOnDieInterfaceCaller;
// The collision group of the layer All (its value + 11).
inline constexpr int CollisionLayerGroupAll = 11;
class VisVariableList_cl;

// Makes its entity explosive (barrels, mines, rockets, explosive bullets):
// it blows up on an impact of the chosen kind, at its death, or after a
// randomised delay. An explosion pushes and damages everything in a sphere,
// can leave a burning area with the hazard manager, and shows a particle
// effect, a scorch mark and a sound.
class VantelTriggerExplosion : public IVObjectComponent,
                               public VantelBaseComponent,
                               public VantelImpactInterface,
                               public VantelOnDieInterface,
                               public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelTriggerExplosion)
public:
  enum TriggerOnImpact : std::int32_t { StaticsOnly = 0, DynamicsOnly = 1, StaticsAndDynamics = 2, NoImpacts = 3 };

  VantelTriggerExplosion() = default;
  ~VantelTriggerExplosion() override;

  static void VantelTriggerExplosion_BuildVarList(VisVariableList_cl* vars);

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
  void onImpact(const VantelImpactInfo* impact) override;
  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The bullet pool's re-arm: armed again, and the timed trigger restarted
  // with a new random delay.
  void rearm();
  // Explodes at a position (the steps of every trigger).
  void explode(const hkvVec3& position);

  // Which players and enemies a burning area of this collision layer hurts.
  static bool zoneHitsPlayers(std::int32_t collisionLayer);
  static bool zoneHitsEnemies(std::int32_t collisionLayer);

  // Whose blast it is: a player's number (0 or 1), whose kills its damage
  // counts as, or 2 for no player (set by the gun that fires it).
  void setSource(int source) { m_source = source; }
  int getSource() const { return m_source; }
  bool isArmed() const { return m_armed; }
  bool isTimerRunning() const { return m_timerRegistered; }
  float getRemainingDelay() const { return m_remainingDelay; }
  int getExplosionCount() const { return m_explosions; }

  // Editor variables.
  std::int32_t mTriggerOnImpact = StaticsAndDynamics;
  float mTriggerAfterTime = 0.0f;
  float mRadius = 5.0f;
  std::int32_t mCollisionLayer = 0;
  BOOL mCreateExplosion = TRUE;
  float mForce = 5000.0f;
  float mSplashDamage = 50.0f;
  BOOL mCreateDamageZone = FALSE;
  float mDamagePerSecond = 10.0f;
  float mDamageDuration = 5.0f;
  VString mParticleEffect;
  VString mWallmark;
  float mWallmarkScale = 1.0f;
  VString mExplodeSound;

private:
  void startTimer();
  void stopTimer();
  void explodeAndDie();

  VantelBaseEntity* m_owner = nullptr;
  VantelOnDieInterfaceCaller* m_onDie = nullptr;
  bool m_impactJoined = false;
  double m_lastExplosion = 0.0;
  int m_collisionGroup = CollisionLayerGroupAll;
  bool m_armed = true;
  bool m_timerRegistered = false;
  VSmartPtr<VisParticleEffectFile_cl> m_effectFile;
  float m_remainingDelay = 0.0f;
  int m_explosions = 0;
  int m_source = 2;
};
