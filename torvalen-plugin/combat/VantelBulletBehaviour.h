#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"
#include "framework/VantelOnDieInterface.h"

class VisParticleEffectFile_cl;
class VisVariableList_cl;

// A bullet's root entity: plays the hit sound and an impact effect at its
// first impact (one kind on vehicles, one on the ground and walls) and ends
// the bullet when its entity dies. A pooled bullet (VantelBulletPool) is
// parked far below the level instead of removed and flies again on respawn.
class VantelBulletBehaviour : public IVObjectComponent,
                              public VantelBaseComponent,
                              public VantelImpactInterface,
                              public VantelOnDieInterface {
  VTYPE_DECLARE(VantelBulletBehaviour)
public:
  VantelBulletBehaviour() = default;
  ~VantelBulletBehaviour() override;

  static void VantelBulletBehaviour_BuildVarList(VisVariableList_cl* vars);

  static constexpr const char* DefaultEntityHitEffect = "particles\\impact_bullet_metal.xml";
  static constexpr const char* DefaultGroundHitEffect = "particles\\impact_bullet_dirt.xml";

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
  // First impact of a flight: sound and effect.
  void onImpact(const VantelImpactInfo* impact) override;
  // The bullet's entity died: the bullet ends.
  void onDie(int dieType, int source) override;

  // The pool's operations.
  void initRecycling();
  void respawn(const hkvVec3& position, const hkvVec3& orientation);
  void despawn();

  VantelBaseEntity* getOwnerEntity() const { return m_owner; }
  bool isPooled() const { return m_pooled; }
  bool isParked() const { return m_parked; }
  bool isImpactHandled() const { return m_impactHandled; }

  // Where a parked bullet waits.
  static constexpr float ParkHeight = -2000.0f;

  // Editor variables.
  VString mHitSound;
  VString mEntityHitParticleEffect = DefaultEntityHitEffect;
  VString mGroundHitParticleEffect = DefaultGroundHitEffect;

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_removeOnEnd = true;
  bool m_impactHandled = false;
  bool m_pooled = false;
  bool m_parked = false;
  VSmartPtr<VisParticleEffectFile_cl> m_entityHitFile;
  VSmartPtr<VisParticleEffectFile_cl> m_groundHitFile;
  VSmartPtr<VisParticleEffectFile_cl> m_trailFile;
  hkvVec3 m_trailLocalPosition;
  hkvVec3 m_trailLocalOrientation;
};
