/*
 * Keeps a vehicle wheel's entity and its dust trail in step with a simulated wheel pose.
 * updatePose moves the entity and turns steering and spin from radians into degrees on top of the
 * orientation saved in onStart. It also sets the active trail's intensity from the speed in the
 * compound's VantelChassisInfoProperty. onStart creates the wheel's own trail from the level's
 * effect. replaceDustEffect lets another effect act as the trail until restoreOwnDustEffect hands
 * back, and onStop and the destructor finish whatever effects remain.
 */
#include "vehicles/VantelHavokWheelComponent.h"

#include <cmath>

#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelHelper.h"
#include "framework/VantelResourceManager.h"
#include "players/VantelLevelInfoManager.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelHavokChassis.h"

VTYPE_IMPLEMENT(VantelHavokWheelComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokWheelComponent)

namespace {
constexpr std::uint8_t kArchiveVersion = 2;
constexpr float kWheelRadiansToDegrees = 57.295776f;

// The effect is not deleted here: it is told to remove itself once finished, and then finished.
// Null and disposed effects are skipped.
void finish(VisParticleEffect_cl* effect) {
  if (effect && !effect->IsDisposed()) {
    effect->SetRemoveWhenFinished(true);
    effect->SetFinished();
  }
}
} // namespace

void VantelHavokWheelComponent::VantelHavokWheelComponent_BuildVarList(VisVariableList_cl* vars) {
  using W = VantelHavokWheelComponent;
  vars->AddBool("mWheelSteerable", &W::mWheelSteerable, "FALSE", "Ist das Rad lenkbar?");
  vars->AddEnum("mSide", &W::mSide, "Links/Rechts", "Links", "Auf welcher Seite des Autos ist das Rad?");
  vars->AddFloat("mRadius", &W::mRadius, "0.5", "Der Radius des Rads (in Meter)");
  vars->AddInt("mAxle", &W::mAxle, "0", "Havok Parameter: auf welcher Achse befindet sich das Rad?");
  vars->AddFloat(
      "mTorqueFactor", &W::mTorqueFactor, "0.25",
      "Havok Parameter: Wieviel des Motordrehmoment soll an diesem Rad ankommen (sollte insgesamt auf "
      "1.0 kommen)");
  vars->AddFloat("mFriction", &W::mFriction, "1.5", "Havok Parameter: Die Reibung auf diesem Reifen");
  vars->AddFloat("mMaxFrictionFactor", &W::mMaxFrictionFactor, "2.0",
                 "Havok Parameter: Wie stark darf die Reibung zunehmen?");
  vars->AddFloat("mBoostChargeFrictionFactor", &W::mBoostChargeFrictionFactor, "0.3",
                 "Beim Boost Charging soll die Reibung stark abnehmen");
  vars->AddFloat("mWidth", &W::mWidth, "0.2", "Havok Parameter: Die Breite des Schlappens (in Meter)");
  vars->AddFloat("mMass", &W::mMass, "10.0", "Havok Parameter: Die Masse des Rades (in kg)");
  vars->AddFloat(
      "mViscosityFriction", &W::mViscosityFriction, "0.1",
      "Havok Parameter: An extra velocity dependent friction factor. This factor allows us to increase "
      "the friction if the car slides. NOTE: This is unrealistic for driving on roads but makes sense in "
      "some off road environments. It also allows the car to be tweaked for better handling. Values "
      "between 0.0f and 0.1f are reasonable.");
  vars->AddFloat(
      "mMaxBrakingTorque", &W::mMaxBrakingTorque, "1500.0",
      "Havok Parameter: The maximum torque the wheel can apply when braking. Increasing m_wheelsMass and "
      "m_wheelsMaxBrakingTorque for each wheel allows the vehicle to brake harder.");
  vars->AddBool("mIsConnectedToHandbrake", &W::mIsConnectedToHandbrake, "FALSE",
                "Havok Parameter: hat die Handbremse auswirkungen auf das Rad?");
  vars->AddFloat(
      "mSuspensionLength", &W::mSuspensionLength, "0.35",
      "Havok Parameter: The suspension length at rest i.e., the maximum distance from the hardpoint to "
      "the wheel center.");
  vars->AddFloat("mSuspensionStrength", &W::mSuspensionStrength, "50.0",
                 "Havok Parameter: The strength [N/m] of the suspension at each wheel.");
  // onStart only checks whether this string is empty; any non-empty value selects the level's
  // trail effect. GetDependencies still resolves the named file.
  vars->AddString(
      "vsDustTrail", &W::vsDustTrail, "",
      "NEU!! Wenn hier kein Dusttrail definiert wird, dann ist auf jeden Fall keiner dran, ansonsten "
      "wird der LEVELDUSTTRAIL genommen!! (ist also mehr eine Boolsche Variable als ein String, aus "
      "historischen gründen :)",
      "filepicker(.xml)");
  vars->AddFloat(
      "mMinCarSpeedForDustTrail", &W::mMinCarSpeedForDustTrail, "0.0",
      "Minimalgeschwindigkeit (km/h) die benötigt wird damit der Dusttrail Partikel Effekt ausgelöst "
      "wird");
  vars->AddFloat(
      "mMaxCarSpeedForDustTrail", &W::mMaxCarSpeedForDustTrail, "150.0",
      "Maximalgeschwindigkeit (km/h) die benötigt wird damit der Dusttrail Partikel Effekt die volle "
      "Intensität erlangt");
  vars->AddVector("mOffsetVector", &W::mOffsetVector, "-0.3/0/0", "Offset in Meter");
}

// The wheel leaves its chassis, if it has one, and finishes both effects it may still hold.
VantelHavokWheelComponent::~VantelHavokWheelComponent() {
  if (m_chassis)
    m_chassis->removeWheel(this);
  finish(m_replacementDust);
  finish(m_ownDust);
}

BOOL VantelHavokWheelComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelHavokWheelComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokWheelComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mAxle << static_cast<std::int32_t>(mWheelSteerable) << mSide << mFriction
       << mRadius << mWidth << mMass << mViscosityFriction << mMaxBrakingTorque
       << static_cast<std::int32_t>(mIsConnectedToHandbrake) << mSuspensionLength << mSuspensionStrength
       << mTorqueFactor << vsDustTrail << mMinCarSpeedForDustTrail << mMaxCarSpeedForDustTrail
       << mOffsetVector << mMaxFrictionFactor << mBoostChargeFrictionFactor;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelHavokWheelComponent", ""))
    return;
  // Loading goes into a temporary component, and the values are copied over only when the archive
  // shows no error, so a broken archive leaves the wheel as it was. The field order must match the
  // save above, and both bools travel as 32-bit ints.
  VantelHavokWheelComponent in;
  std::int32_t steerable = 0, handbrake = 0;
  ar >> in.mAxle >> steerable >> in.mSide >> in.mFriction >> in.mRadius >> in.mWidth >> in.mMass >>
      in.mViscosityFriction >> in.mMaxBrakingTorque >> handbrake >> in.mSuspensionLength >>
      in.mSuspensionStrength >> in.mTorqueFactor >> in.vsDustTrail >> in.mMinCarSpeedForDustTrail >>
      in.mMaxCarSpeedForDustTrail >> in.mOffsetVector >> in.mMaxFrictionFactor >>
      in.mBoostChargeFrictionFactor;
  if (ar.hasError())
    return;
  mAxle = in.mAxle;
  mWheelSteerable = steerable;
  mSide = in.mSide;
  mFriction = in.mFriction;
  mRadius = in.mRadius;
  mWidth = in.mWidth;
  mMass = in.mMass;
  mViscosityFriction = in.mViscosityFriction;
  mMaxBrakingTorque = in.mMaxBrakingTorque;
  mIsConnectedToHandbrake = handbrake;
  mSuspensionLength = in.mSuspensionLength;
  mSuspensionStrength = in.mSuspensionStrength;
  mTorqueFactor = in.mTorqueFactor;
  vsDustTrail = in.vsDustTrail;
  mMinCarSpeedForDustTrail = in.mMinCarSpeedForDustTrail;
  mMaxCarSpeedForDustTrail = in.mMaxCarSpeedForDustTrail;
  mOffsetVector = in.mOffsetVector;
  mMaxFrictionFactor = in.mMaxFrictionFactor;
  mBoostChargeFrictionFactor = in.mBoostChargeFrictionFactor;
}

void VantelHavokWheelComponent::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The trail's effect file joins the snapshots with the particle effects.
  if (!vsDustTrail.IsEmpty())
    VantelHelper::addParticleEffectDependenciesToResources(vsDustTrail, snapshot);
}

void VantelHavokWheelComponent::replaceDustEffect(VisParticleEffect_cl* effect) {
  // keep holds a reference to the new effect while the old replacement is finished. Finishing is
  // skipped when the same effect is passed again. The own trail is silenced but kept for
  // restoreOwnDustEffect.
  VSmartPtr<VisParticleEffect_cl> keep = effect;
  if (m_replacementDust != effect)
    finish(m_replacementDust);
  m_replacementDust = effect;
  m_activeDust = effect;
  if (m_ownDust)
    m_ownDust->SetIntensity(0.0f);
}

void VantelHavokWheelComponent::restoreOwnDustEffect() {
  if (m_replacementDust) {
    finish(m_replacementDust);
    m_replacementDust = nullptr;
  }
  // The own trail is not re-lit here; the next updatePose sets its intensity again.
  if (m_activeDust != m_ownDust)
    m_activeDust = m_ownDust;
}

// Until a compound supplies the chassis info, updatePose does nothing.
void VantelHavokWheelComponent::attachToCompound(VantelCompoundInterface* compound) {
  m_chassisInfo = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
}

float VantelHavokWheelComponent::dustIntensity(float kmh, bool airborne, float minKmh, float maxKmh) {
  // Zero when airborne or at or below minKmh, and also for a NaN speed. Full strength above maxKmh
  // or when both bounds are equal. Otherwise the linear fraction is raised to 2.25: with bounds 0
  // and 150 km/h, 75 km/h gives 0.5^2.25 ≈ 0.21.
  if (airborne || !(kmh > minKmh))
    return 0.0f;
  float f = 1.0f;
  if (minKmh != maxKmh && kmh <= maxKmh)
    f = (kmh - minKmh) / (maxKmh - minKmh);
  return std::pow(f, 2.25f);
}

void VantelHavokWheelComponent::onStart() {
  if (m_owner)
    m_initialOrientation = m_owner->GetLocalOrientation();
  // Spin angles are negated for left wheels.
  m_spinSign = mSide == Right ? 1.0f : -1.0f;
  // A wheel with any trail name shows the level's trail, unless the level
  // has none or the graphics settings switched it off.
  m_dustTrailEffect = "";
  if (!vsDustTrail.IsEmpty() && VantelLevelInfoManager::sGlobalManager &&
      !VantelLevelInfoManager::sGlobalManager->dustTrailSuppressed)
    m_dustTrailEffect = VantelLevelInfoManager::sGlobalManager->dustTrailEffect;
  m_dustIntensity = 0.0f;
  // The effect file is loaded only when a trail name was resolved, so an empty name means no file
  // and no trail.
  m_dustFile = m_dustTrailEffect.IsEmpty()
                   ? nullptr
                   : VisParticleGroupManager_cl::GlobalManager().LoadFromFile(m_dustTrailEffect);
  // Effects from an earlier start are finished before a new one is created, so a restart leaves no
  // second trail behind.
  finish(m_replacementDust);
  m_replacementDust = nullptr;
  finish(m_ownDust);
  m_ownDust = nullptr;
  m_activeDust = nullptr;
  if (m_dustFile && m_owner) {
    VisParticleEffect_cl* dust =
        m_dustFile->CreateParticleEffectInstance(m_owner->GetPosition(), m_owner->GetOrientation());
    if (dust) {
      dust->SetRemoveWhenFinished(true);
      // The new trail starts 1 m above the wheel at intensity 0; updatePose moves it and sets its
      // intensity on each call.
      dust->SetPosition(m_owner->GetPosition() + hkvVec3(0.0f, 0.0f, 1.0f));
      dust->SetOrientation(0.0f, 0.0f, 90.0f);
      dust->SetIntensity(0.0f);
      m_ownDust = dust;
      m_activeDust = dust;
    }
  }
}

void VantelHavokWheelComponent::onStop() {
  m_dustIntensity = 0.0f;
  finish(m_replacementDust);
  finish(m_ownDust);
  m_replacementDust = nullptr;
  m_ownDust = nullptr;
  m_activeDust = nullptr;
  m_dustFile = nullptr;
}

// The rotation matrix is ignored. Example: a steering angle of 0.1 rad becomes −5.73 degrees, and
// a spin of 1 rad on a left wheel becomes −57.3 degrees.
void VantelHavokWheelComponent::updatePose(const hkvVec3& position, const hkvMat3&, float spinAngle,
                                           float steeringAngle) {
  if (!m_chassisInfo || !m_owner)
    return;
  m_owner->SetPosition(position);
  m_lastSteeringAngle = steeringAngle * -kWheelRadiansToDegrees;
  m_lastSpinAngle = spinAngle * kWheelRadiansToDegrees * m_spinSign;
  m_owner->SetLocalOrientation(m_initialOrientation + hkvVec3(m_lastSteeringAngle, 0.0f, m_lastSpinAngle));
  // The intensity is recomputed only while there is a trail name or an active effect. The chassis
  // speed is multiplied by 3.6 to compare with the km/h bounds.
  if (!m_dustTrailEffect.IsEmpty() || m_activeDust)
    m_dustIntensity = dustIntensity(m_chassisInfo->speed * 3.6f, m_chassisInfo->airborne != 0,
                                    mMinCarSpeedForDustTrail, mMaxCarSpeedForDustTrail);
  if (m_activeDust && !m_activeDust->IsDisposed()) {
    // The trail sits at the given position lowered by mRadius and raised by 0.3 m, which is 0.2 m
    // below it with a radius of 0.5. mOffsetVector is added after turning it by the entity's
    // rotation.
    m_activeDust->SetPosition(position + hkvVec3(0.0f, 0.0f, 0.3f - mRadius) +
                              m_owner->GetRotationMatrix() * mOffsetVector);
    m_activeDust->SetIntensity(m_dustIntensity);
  }
}
