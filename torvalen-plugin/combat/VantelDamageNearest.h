#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelTriggerShotInterface.h"

class VantelPlayerProperty;
class VantelTexturePlane3D;
class VisParticleEffect_cl;
class VisVariableList_cl;
class hkpSimpleShapePhantom;

// An area pulse (the tesla gun): hits the nearest damageable units in a
// sphere around its entity with a one-time damage, puts a damage over time
// on each, draws a crackling beam to every victim for a moment and then
// cools down. With nothing in range it shows its miss effect and stays
// ready.
class VantelDamageNearest : public IVObjectComponent,
                            public VantelBaseComponent,
                            public VantelTriggerShotInterface,
                            public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelDamageNearest)
public:
  VantelDamageNearest();
  ~VantelDamageNearest() override;

  static void VantelDamageNearest_BuildVarList(VisVariableList_cl* vars);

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
  void triggerShot(int category) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The pulse (also a script method); only when ready.
  void execute();
  // One frame of dt seconds: beams, effect time and cooldown.
  void update(float dt);

  bool isReady() const { return m_ready; }
  bool areEffectsActive() const { return m_effectsActive; }
  int getBeamCount() const { return static_cast<int>(m_beams.size()); }
  int getLastHitCount() const { return m_lastHits; }
  VisParticleEffect_cl* getMissEffect() const;

  // Editor variables.
  float mRadius = 10.0f;
  std::int32_t mMaxNumDamageables = 3;
  float mEffectDuration = 1.0f;
  float mOneTimeDamage = 5.0f;
  float mDamageDuration = 3.0f;
  float mDamageInterval = 0.5f;
  float mDamageOverTime = 2.0f;
  std::int32_t mShootCategory = 1;
  std::int32_t mCollisionLayer = 10; // EnemyOnly
  VString mEffectTexture;
  VString mParticlesNoHit;
  VString mParticlesPerHit;
  float mCoolDown = 2.0f;
  VColorRef mDamageColor{255, 255, 255, 255};
  BOOL mDebug = FALSE;
  VString mSoundEffect;

private:
  void removeBeams();
  void placeBeams();
  void removePhantom();

  VantelBaseEntity* m_owner = nullptr;
  VantelPlayerProperty* m_record = nullptr;
  VSmartPtr<VisParticleEffect_cl> m_missEffect;
  // Each victim is held while its beam shows: the pulse can kill it.
  std::vector<std::pair<VSmartPtr<VantelBaseEntity>, std::unique_ptr<VantelTexturePlane3D>>> m_beams;
  hkpSimpleShapePhantom* m_phantom = nullptr;
  float m_effectTime = 1.0f;
  float m_coolDownLeft = 2.0f;
  bool m_effectsActive = false;
  bool m_ready = true;
  bool m_registered = false;
  int m_lastHits = 0;
  VSmartPtr<VCompiledTechnique> m_beamTechnique;
};
