#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/core/VString.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelChassisInfoProperty;
class VantelHavokChassis;
class VisVariableList_cl;

// One wheel of a buggy, on a child entity of the chassis: the chassis reads
// its values when it builds the vehicle and after every physics step moves
// the wheel entity to the pose the vehicle computed, turning it by the
// steering angle (yaw) and the spin angle (roll about the entity's x axis,
// which is the axle: right wheels are turned by 180 degrees so that both
// sides roll forward).
//
// The wheel also runs a dust trail below it whose intensity follows the
// buggy's speed (getDustIntensity); whether a trail is shown at all follows
// the level's dust-trail effect. A wheel effect zone can put its own effect
// (ice, mud, water spray) in the trail's place while the buggy is inside.
class VantelHavokWheelComponent : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelHavokWheelComponent)
public:
  enum Side : std::int32_t { Left = 0, Right = 1 };

  VantelHavokWheelComponent() = default;
  ~VantelHavokWheelComponent() override;

  static void VantelHavokWheelComponent_BuildVarList(VisVariableList_cl* vars);

  // Dust intensity at a speed (km/h): 0 when airborne or not faster than the
  // minimum, then ((kmh - min) / (max - min))^2.25, 1 from the maximum on.
  static float dustIntensity(float kmh, bool airborne, float minKmh, float maxKmh);

  // Called by the chassis after every physics step: the wheel's position
  // from the kit, its rotation, spin and steering angles (radians).
  void updatePose(const hkvVec3& position, const hkvMat3& rotation, float spinAngle, float steeringAngle);

  void setChassis(VantelHavokChassis* chassis) { m_chassis = chassis; }
  VantelHavokChassis* getChassis() const { return m_chassis; }
  float getSpinSign() const { return m_spinSign; }
  float getLastSteeringAngle() const { return m_lastSteeringAngle; } // degrees
  float getLastSpinAngle() const { return m_lastSpinAngle; }         // degrees
  float getDustIntensity() const { return m_dustIntensity; }
  // The level's dust-trail effect this wheel shows (empty: none).
  const VString& getDustTrailEffect() const { return m_dustTrailEffect; }

  // The effect that follows the speed (the own trail or a zone's), the own
  // trail and a zone's replacement; null when there is none.
  VisParticleEffect_cl* getActiveDustEffect() const { return m_activeDust; }
  VisParticleEffect_cl* getOwnDustEffect() const { return m_ownDust; }
  VisParticleEffect_cl* getReplacementEffect() const { return m_replacementDust; }
  // A zone's effect takes the trail's place: the previous replacement is
  // finished, the own trail goes quiet.
  void replaceDustEffect(VisParticleEffect_cl* effect);
  // The replacement, if any, is finished and let go; the own trail follows
  // the speed again.
  void restoreOwnDustEffect();

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_chassisInfo = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }

  // The kit's friction is this x mFriction (the wheel effect zone changes it).
  float frictionMultiplier = 1.0f;

  // Editor variables.
  std::int32_t mAxle = 0;
  std::int32_t mSide = Left;
  BOOL mWheelSteerable = FALSE;
  BOOL mIsConnectedToHandbrake = FALSE;
  float mFriction = 1.5f;
  float mRadius = 0.5f;
  float mWidth = 0.2f;
  float mMass = 10.0f;
  float mViscosityFriction = 0.1f;
  float mMaxBrakingTorque = 1500.0f;
  float mSuspensionLength = 0.35f;
  float mSuspensionStrength = 50.0f;
  float mTorqueFactor = 0.25f;
  float mMaxFrictionFactor = 2.0f;
  float mBoostChargeFrictionFactor = 0.3f;
  VString vsDustTrail;
  float mMinCarSpeedForDustTrail = 0.0f;
  float mMaxCarSpeedForDustTrail = 150.0f;
  hkvVec3 mOffsetVector{-0.3f, 0.0f, 0.0f};

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelChassisInfoProperty* m_chassisInfo = nullptr;
  VantelHavokChassis* m_chassis = nullptr;
  hkvVec3 m_initialOrientation;
  float m_spinSign = 1.0f;
  float m_lastSteeringAngle = 0.0f;
  float m_lastSpinAngle = 0.0f;
  float m_dustIntensity = 0.0f;
  VString m_dustTrailEffect;
  VSmartPtr<VisParticleEffectFile_cl> m_dustFile;
  VSmartPtr<VisParticleEffect_cl> m_activeDust;
  VSmartPtr<VisParticleEffect_cl> m_ownDust;
  VSmartPtr<VisParticleEffect_cl> m_replacementDust;
};
