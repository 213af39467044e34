/*
 * Declares the impact-sound component: three editor-set event paths with their strength
 * thresholds, plus the owner entity whose position the sounds are played at.
 */
#pragma once
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"

class VisVariableList_cl;

// Plays a minor, medium or heavy sound when its owner hits static geometry,
// by the strength of the impact.
class VantelSoundOnImpact : public IVObjectComponent,
                            public VantelBaseComponent,
                            public VantelImpactInterface {
  VTYPE_DECLARE(VantelSoundOnImpact)
public:
  VantelSoundOnImpact() = default;
  ~VantelSoundOnImpact() override = default;

  static void VantelSoundOnImpact_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  // There is nothing to start or stop, because each sound is a one-shot owned by the sound
  // manager.
  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onImpact(const VantelImpactInfo* impact) override;

  VString mMinorStaticImpactSound;
  VString mMediumStaticImpactSound;
  VString mHeavyStaticImpactSound;
  // These defaults mirror the variable list's defaults. A threshold must be exceeded, not merely
  // met.
  float mMinorImpactStrength = 5.0f;
  float mMediumImpactStrength = 15.0f;
  float mHeavyImpactStrength = 30.0f;

private:
  // Passed to changeOwner in SetOwner. onImpact stays silent while it is null.
  VantelBaseEntity* m_ownerEntity = nullptr;
};
