#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "players/PlayerNumber.h"

class VisParticleEffect_cl;
class VisVariableList_cl;

// A pick-up: lies and bobs until a living player comes near, then flies to
// that player's buggy and pays out gold, score, health and torvalen. The
// VantelCollectableManager moves every live pick-up and decides who gets a
// free one.
class VantelCollectable : public IVObjectComponent,
                          public IVisCallbackHandler_cl,
                          public VantelBaseComponent {
  VTYPE_DECLARE(VantelCollectable)
public:
  VantelCollectable() = default;
  ~VantelCollectable() override;

  static void VantelCollectable_BuildVarList(VisVariableList_cl* vars);

  // Triggered without data whenever a score coin pays out.
  static VisCallback_cl OnScoreCoinCollected;

  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  // Vantel::VantelOnLevelInfoLoaded: the level's coin tally.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The player the pick-up now flies to; with `notifyManager` the manager
  // marks it claimed. NoPlayer leaves it free.
  void setCollectedByPlayer(PlayerNumber::Enum player, bool notifyManager);
  void addToVelocity(const hkvVec3& v) { m_velocity += v; }
  void setCurrentVelocity(const hkvVec3& v) { m_velocity = v; }

  // The manager's steps, t the frame's time step.
  void bobStep(float t);
  // Moves towards the claiming player, or drifts; pays out on arrival.
  void flyStep(float t);

  VantelBaseEntity* getOwnerEntity() const { return m_owner; }
  const hkvVec3& getVelocity() const { return m_velocity; }
  float getFollowSpeed() const { return m_followSpeed; }
  float getGroundHeight() const { return m_groundHeight; }
  bool isPaidOut() const { return m_paidOut; }
  // Cleared on pick-ups from sharing, drains and checkpoints.
  void setSharedReward(bool shared) { m_sharedReward = shared; }

  // Editor variables.
  std::int32_t mCollectedByPlayer = PlayerNumber::NoPlayer;
  float mSpin = 200.0f, mFloatSpeed = 0.5f, mFloatFactor = 0.1f;
  float mCollectDistance = 10.0f;
  float mFollowAcceleration = 40.0f;
  float mStartSpeed = 10.0f;
  float mHealth = 0.0f, mTorvalen = 0.0f, mGold = 0.0f, mScore = 0.0f;
  BOOL mStartWithRandomDir = TRUE;
  BOOL mCountAsScoreCoin = TRUE;
  VString mCollectSound;
  VString mFlyingParticleEffectFilename;

  static constexpr float MaxFollowSpeed = 67.0f;

private:
  void countCoin();
  void payOut(int player);

  VantelBaseEntity* m_owner = nullptr;
  hkvVec3 m_velocity;
  float m_pickupRadius = 1.5f;
  float m_groundHeight = 0.0f;
  float m_followSpeed = 0.0f;
  bool m_sharedReward = true;
  bool m_waitingForLevelInfo = false;
  bool m_paidOut = false;
  VSmartPtr<VisParticleEffect_cl> m_flyingEffect;
};
