#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/core/VString.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelTriggerShotInterface.h"

class VantelPlayerProperty;
class VantelTexturePlane3D;
class VisParticleEffect_cl;
class VisVariableList_cl;

// A beam weapon (the railgun): one trigger fires a ray along the weapon's
// facing for a short time; every frame it damages every unit along the ray
// in proportion to the frame time and draws a beam; then it cools down.
class VantelDamageRay : public IVObjectComponent,
                        public VantelBaseComponent,
                        public VantelTriggerShotInterface,
                        public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelDamageRay)
public:
  VantelDamageRay();
  ~VantelDamageRay() override;

  static void VantelDamageRay_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void triggerShot(int category) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One frame of dt seconds.
  void update(float dt);
  // The ray's direction: the owner's facing (its x axis) never pointing up.
  hkvVec3 rayDirection() const;

  bool isRayActive() const { return m_active; }
  bool isCoolingDown() const { return m_coolingDown; }
  bool isBeamVisible() const;
  int getLastHitCount() const { return m_lastHits; }

  // Editor variables.
  float mLength = 50.0f;
  float mDuration = 0.2f;
  float mCoolDown = 1.0f;
  float mDamage = 1.0f;
  VString mEffectTexture;
  std::int32_t mShootCategory = 1;
  VString mParticleEffectFile;
  std::int32_t mCollisionLayer = 0;
  BOOL mShowPhysicalRay = FALSE;
  VString mSoundEventName;

private:
  void fire(float amount);
  void hideBeam();

  VantelBaseEntity* m_owner = nullptr;
  VantelPlayerProperty* m_record = nullptr;
  std::unique_ptr<VantelTexturePlane3D> m_beam;
  VSmartPtr<VisParticleEffect_cl> m_particle;
  VSmartPtr<VCompiledTechnique> m_technique;
  int m_filter = 11;
  float m_rayLeft = 0.2f;
  float m_coolDownLeft = 1.0f;
  bool m_active = false;
  bool m_coolingDown = false;
  bool m_beamShown = false;
  int m_lastHits = 0;
};
