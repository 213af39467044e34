/*
 * Drives a buggy from a script-built list of keys, turning each frame's track position into
 * throttle, steering, boost and fire on the compound's input property. The engine's per-frame
 * callback calls update, which handles stun and then steerByOrders. In steerByOrders, advanceKeys
 * moves through the keys as the blend finishes and fires each ended key's event. Then trackPlace
 * maps the owner to track and screen coordinates, lost may remove the owner, and the current mode
 * picks driveTowards, followTarget, lineUpForRam or ram before fire sends trigger and release
 * calls. beginKey sets the mode from each key's kind, while onImpact and ram switch between lining
 * up and ramming. attachToCompound must have run before update does anything, since update returns
 * at once without m_input.
 */
#include "vehicles/VantelKIInputScriptable.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelBoost.h"
#include "vehicles/VantelBoostProperty.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelKIInputScriptable, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelKIInputScriptable)

namespace {
// Written first by Serialize and checked by readVersion on load; the save and load field lists
// below are tied to this version.
constexpr std::uint8_t kArchiveVersion = 5;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// How close the driver must be lined up behind its ram target before it
// rams: across the track, and along it (screen units).
constexpr float kRamLateralTolerance = 0.02f;
constexpr float kRamProgressTolerance = 0.075f;
// Ramming steers fully beyond this angle to the target (degrees) and boosts
// only within it.
constexpr float kRamFullTurnAngle = 45.0f;
// Largest steering angle in degrees: ram divides by it to get the steering input, and
// ramSteeringAngle falls back to it at wide angles.
constexpr float kRamMaxSteeringAngle = 30.0f;
// Multiplies ramSteeringAngle's result, so a full 30-degree turn becomes 51 degrees and a steering
// input of 1.7 in ram.
constexpr float kRamSteeringGain = 1.7f;
// Below mMinSpeedKmh the throttle rises to full over this many m/s.
constexpr float kMinSpeedRamp = 5.0f;

// Lets go of every control the driver holds: no boost, no fire, no
// steering, no throttle.
void releaseDriverControls(VantelInputProperty& input) {
  input.boostWanted = 0;
  input.primaryFire = 0;
  input.secondaryFire = 0;
  input.steering = 0.0f;
  input.throttle = 0.0f;
}

// 0 below -range, 1 above +range, linear between (1 for a range of 0).
float ramp(float value, float range) {
  if (range == 0.0f)
    return 1.0f;
  if (value < -range)
    return 0.0f;
  if (value > range)
    return 1.0f;
  // Example: value 0.2 with range 0.4 gives (0.2 + 0.4) / 0.8 = 0.75; value 0 gives 0.5 for any
  // nonzero range.
  return (value + range) / (2.0f * range);
}

// Keeps NaN and infinity from the mapper's direction and from the trig results out of the values
// written to the input.
float finiteOr(float value, float fallback) {
  return std::isfinite(value) ? value : fallback;
}
} // namespace

// Registers the editor-exposed fields; the string defaults match the member initializers in the
// header.
void VantelKIInputScriptable::VantelKIInputScriptable_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelKIInputScriptable;
  vars->AddFloat("mFrontBackDiffMax", &C::mFrontBackDiffMax, "0.5",
                 "Wie weit darf die KI hinter dem Target fahren, dass die Throttle auf 1 gestellt wird "
                 "(screenrelative)?");
  vars->AddFloat(
      "mFrontBackDiffMin", &C::mFrontBackDiffMin, "0.5",
      "Wie weit darf die KI voraus fahren, dass die Throttle auf -1 gestellt wird (screenrelative)?");
  vars->AddFloat(
      "mRemoveThresholdFront", &C::mRemoveThresholdFront, "1.8",
      "Wenn die KI weiter als dieser (screenrelative) Sectormapper wert voraus ist, wird sie gelöscht.");
  vars->AddFloat(
      "mRemoveThresholdBack", &C::mRemoveThresholdBack, "-0.5",
      "Wenn die KI weiter als dieser (screenrelative) Sectormapper wert zurück ist, wird sie gelöscht.");
  vars->AddFloat("mMinSpeedKmh", &C::mMinSpeedKmh, "40",
                 "Auf welche Geschwindigkeit darf die KI runterbremsen? (in km/h)");
  vars->AddFloat(
      "mMaxLeftRightOffset", &C::mMaxLeftRightOffset, "0.4",
      "Bei welcher Differenz des aktuellen LeftRight Parameters gegen den Target LeftRight Parameter soll "
      "der Maximale Korrektur Winkel gewählt werden?");
  vars->AddFloat("mMaxCorrectionAngle", &C::mMaxCorrectionAngle, "20",
                 "Max Korrektur Winkel: Wie stark darf die KI von der aktuellen Sektor Richtung abweichen?");
  vars->AddFloat(
      "mMaxAngleDifferenceSteering", &C::mMaxAngleDifferenceSteering, "20",
      "Bei welcher Differenz des aktuellen Sektor Winkels zum aktuellen Winkels der Karre ist die lenkung "
      "maximal?");
  vars->AddBool(
      "mBoostWhenRamming", &C::mBoostWhenRamming, "TRUE",
      "Nur wenn es einen ramNearestPlayer key gibt: soll beim Rammen geboostet werden? (Rammvorgang wird "
      "unterbrochen, wenn der Boost aufladen muss; VantelBoost Komponente nicht vergessen!!)");
  vars->AddBool("mDebugOn", &C::mDebugOn, "FALSE", "Soll es eine Debugausgabe geben?");
}

VantelKIInputScriptable::VantelKIInputScriptable() {
  // Starts the key blend at the blender's minimum time, so a fresh component ends its first key
  // almost at once.
  m_blend.setTime(VantelFactorBlenderOverTime::kMinTime);
}

VantelKIInputScriptable::~VantelKIInputScriptable() {
  // Deregisters from both callbacks unconditionally, whether or not onStart or
  // listenForDestroyedTarget registered them.
  Vantel::VantelCallback3.DeregisterCallback(this);
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
}

BOOL VantelKIInputScriptable::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelKIInputScriptable::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelKIInputScriptable::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Gives up if the base part already failed, leaving every field at its current value.
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The version byte goes first; the two BOOLs are written as fixed 32-bit ints, and the load
    // below reads them back in the same order.
    ar << kArchiveVersion << mFrontBackDiffMax << mFrontBackDiffMin << mMaxLeftRightOffset
       << mMaxCorrectionAngle << mMaxAngleDifferenceSteering << mMinSpeedKmh << mRemoveThresholdFront
       << mRemoveThresholdBack << static_cast<std::int32_t>(mDebugOn)
       << static_cast<std::int32_t>(mBoostWhenRamming);
    return;
  }
  // When readVersion rejects the stored version, loading stops here and the tuning fields keep
  // their values.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelKIInputScriptable",
                                        " Komponente"))
    return;
  // The BOOLs are read into temporaries and copied only after the error check, so a short archive
  // leaves them unchanged.
  std::int32_t debugOn = 0;
  std::int32_t boostWhenRamming = 0;
  ar >> mFrontBackDiffMax >> mFrontBackDiffMin >> mMaxLeftRightOffset >> mMaxCorrectionAngle >>
      mMaxAngleDifferenceSteering >> mMinSpeedKmh >> mRemoveThresholdFront >> mRemoveThresholdBack >>
      debugOn >> boostWhenRamming;
  if (ar.hasError())
    return;
  mDebugOn = debugOn;
  mBoostWhenRamming = boostWhenRamming;
}

// --- lifecycle -------------------------------------------------------------------------

void VantelKIInputScriptable::onStart() {
  // Registers for the per-frame callback that drives update, restarts the key blend from zero and
  // clears any stun left over.
  Vantel::VantelCallback3.RegisterCallback(this);
  m_blend.setToZero();
  m_blend.blendToOne();
  m_stunTime = 0.0f;
}

void VantelKIInputScriptable::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelKIInputScriptable::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  m_input = CI::getOrCreateProperty<VantelInputProperty>(compound);
  m_physical = CI::getOrCreateProperty<VantelPhysicalProperty>(compound);
  if (m_physical)
    m_physical->requested = 1;
  m_triggerShot = CI::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
  m_boost = CI::getOrCreateProperty<VantelBoostProperty>(compound);
  // Impact reports reach onImpact through this listener; detachFromCompound removes it again.
  CI::addListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelKIInputScriptable::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
  // Zeroes the input before the pointers are dropped, so the unit does not keep the last frame's
  // steering and throttle.
  if (m_input)
    releaseDriverControls(*m_input);
  // A stunned driver that leaves does not keep the unit's weapons blocked.
  if (m_triggerShot)
    m_triggerShot->setBlockedByStun(false);
  // With null pointers update returns at once until the next attach.
  m_input = nullptr;
  m_physical = nullptr;
  m_triggerShot = nullptr;
  m_boost = nullptr;
}

void VantelKIInputScriptable::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // Each tick runs one update with the engine timer's frame time.
  if (data->m_pSender == &Vantel::VantelCallback3) {
    update(Vision::GetTimer()->GetTimeDifference());
  } else if (data->m_pSender == &VantelBaseEntity::OnEntityDestroyed) {
    auto* destroyed = static_cast<VantelEntityDestroyCallbackData*>(data);
    // Only the tracked follow target is cleared; followTarget searches a new one the next time it
    // runs.
    if (destroyed->mEntity && static_cast<VisBaseEntity_cl*>(destroyed->mEntity) == m_targetObject.GetPtr())
      m_targetObject = nullptr;
  }
}

void VantelKIInputScriptable::onImpact(const VantelImpactInfo* impact) {
  // Only a hit while in Ram mode counts, and only against an entity of VantelBaseEntity type.
  if (m_mode != Ram || !impact || !impact->otherEntity ||
      !impact->otherEntity->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return;
  VantelPlayerProperty* player = nullptr;
  // The other entity's compound must have a player property with belongsToPlayer set; hitting
  // another enemy leaves the ram going.
  if (!VantelCompoundInterface::tryGetProperty(
          static_cast<VantelBaseEntity*>(impact->otherEntity)->getCompoundInterface(), player) ||
      !player->belongsToPlayer)
    return;
  // A hit on a player sends the driver back to lining up with boost released, so each ram ends at
  // the first contact.
  m_mode = LineUpForRam;
  if (m_input)
    m_input->boostWanted = 0;
}

// --- orders ------------------------------------------------------------------------------

const AIScriptKey* VantelKIInputScriptable::getKey(int index) const {
  // Out-of-range indices, including the -1 of a driver without keys, give null, and steerByOrders
  // then does nothing.
  return index >= 0 && index < getKeyCount() ? &m_keys[static_cast<std::size_t>(index)] : nullptr;
}

VantelLUAEvent* VantelKIInputScriptable::addScriptKey(float leftRight, float frontBack, float duration,
                                                      int fireOption, int kind) {
  AIScriptKey key;
  key.duration = duration;
  key.leftRight = leftRight;
  key.frontBack = frontBack;
  key.event = new VantelLUAEvent();
  key.fireOption = fireOption;
  // Out-of-range kinds are clamped: 7 becomes RamNearestPlayer and -1 becomes DriveTo.
  key.kind =
      std::clamp(kind, static_cast<int>(AIKeyKind::DriveTo), static_cast<int>(AIKeyKind::RamNearestPlayer));
  VantelLUAEvent* event = key.event;
  m_keys.push_back(std::move(key));
  // Appending restarts the walk at key 0 and re-arms the end event. With m_current at 2, the next
  // finished blend fires key 0's event again and begins key 1, while the running blend keeps its
  // timing.
  m_previous = 0;
  m_current = 0;
  m_lastKeyEventFired = false;
  return event;
}

VantelKIInputScriptable* VantelKIInputScriptable::driveForPlayer(VantelBaseEntity* buggy, float rampSeconds) {
  // Refuses a missing buggy, one being removed, or one that already has a driver of this type, and
  // leaves it untouched.
  if (!buggy || buggy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
      buggy->Components().GetComponentOfType<VantelKIInputScriptable>())
    return nullptr;
  // Any component found under the type name VantelHumanInput is removed before the new driver is
  // added.
  if (IVObjectComponent* human = buggy->Components().GetComponentOfType("VantelHumanInput"))
    buggy->RemoveComponent(human);
  VSmartPtr<VantelKIInputScriptable> driver = new VantelKIInputScriptable();
  if (buggy->AddComponent(driver) != 1)
    return nullptr;
  // Start key at lateral 0.5, level with the players. The second key blends to one screen unit
  // ahead over rampSeconds, with fire option 1, which turns primary fire on.
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.5f, 1.0f, rampSeconds, 1, AIKeyKind::DriveTo);
  driver->disableDeathByScreen();
  return driver;
}

VantelLUAEvent* VantelKIInputScriptable::startAt(float leftRight, float frontBack, int fireOption) {
  // Events of the old orders go with them, unless someone (a running script
  // call, the script's own object) still holds them.
  m_keys.clear();
  // The first key has zero duration; the blend time set just after it decides how soon its event
  // fires and key 1 begins.
  VantelLUAEvent* event = addScriptKey(leftRight, frontBack, 0.0f, fireOption, AIKeyKind::DriveTo);
  m_blend.setTime(VantelFactorBlenderOverTime::kMinTime);
  m_blend.setToZero();
  m_blend.blendToOne();
  return event;
}

VantelLUAEvent* VantelKIInputScriptable::doNothing(float duration, int fireOption) {
  if (m_keys.empty())
    return nullptr;
  const AIScriptKey& last = m_keys.back();
  return addScriptKey(last.leftRight, last.frontBack, duration, fireOption, AIKeyKind::DriveTo);
}

// --- the update --------------------------------------------------------------------------

void VantelKIInputScriptable::update(float dt) {
  // Nothing runs without an input property or an owner, or with an owner already flagged for
  // removal.
  if (!m_input || !m_owner || m_owner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  if (m_stunTime > 0.0f) {
    // The stun counts down here and may go below zero. Every stunned frame releases the controls
    // and skips fire(), so no trigger calls are sent.
    m_stunTime -= dt;
    releaseDriverControls(*m_input);
    if (m_triggerShot)
      m_triggerShot->setBlockedByStun(true);
    return;
  }
  // Unblocked on every active frame, so the weapons come back on the first frame after the stun.
  if (m_triggerShot)
    m_triggerShot->setBlockedByStun(false);
  steerByOrders(dt);
  // Off the map the input stays as it was; a buggy stuck there backs off too.
  if (m_recoverWhenStuck && !m_owner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    m_stuck.update(dt, m_physical ? m_physical->speed : 0.0f, m_input->throttle, m_input->steering);
}

bool VantelKIInputScriptable::StuckRecovery::update(float dt, float speed, float& throttle, float& steering) {
  // While backing up, the driver's own values are overwritten and slow time is not counted.
  if (reverseLeft > 0.0f) {
    reverseLeft -= dt;
    throttle = -1.0f;
    steering = reverseSteering;
    return true;
  }
  // Slow time grows only while throttle is positive and speed is under StuckSpeed; any other frame
  // resets it. Example: at 1 m/s with full throttle and dt 0.5, the third frame reaches 1.5 s and
  // starts reversing.
  slowTime = throttle > 0.0f && speed < StuckSpeed ? slowTime + dt : 0.0f;
  if (slowTime < StuckTime)
    return false;
  slowTime = 0.0f;
  reverseLeft = ReverseTime;
  // Backing up, the same wheel turns the nose the other way.
  reverseSteering = steering > 0.1f ? -1.0f : 1.0f;
  throttle = -1.0f;
  steering = reverseSteering;
  return true;
}

void VantelKIInputScriptable::steerByOrders(float dt) {
  // Keys advance only while neither override is set, so any override also freezes the blend and
  // the end events.
  if (m_overrideLeftRight == NoLeftRightOverride && m_overrideFrontBack == NoFrontBackOverride)
    advanceKeys(dt);

  const AIScriptKey* previous = getKey(m_previous);
  const AIScriptKey* current = getKey(m_current);
  if (!previous || !current)
    return;
  TrackPlace here;
  // Off the map (no ready mapper, non-finite position or progress) this frame writes nothing and
  // fire() is not called.
  if (!trackPlace(m_owner->GetPosition(), here))
    return;
  // Once lost() has removed the owner, nothing more is written.
  if (lost(here))
    return;

  switch (m_mode) {
  case FollowKeys: {
    // The target is linear between the previous and the current key: previous frontBack 0, current
    // 1 and factor 0.25 give 0.25.
    const float factor = m_blend.getFactor();
    const float frontBack = m_overrideFrontBack != NoFrontBackOverride
                                ? m_overrideFrontBack
                                : previous->frontBack + (current->frontBack - previous->frontBack) * factor;
    const float leftRight = m_overrideLeftRight != NoLeftRightOverride
                                ? m_overrideLeftRight
                                : previous->leftRight + (current->leftRight - previous->leftRight) * factor;
    driveTowards(here, frontBack, leftRight);
    break;
  }
  case FollowTarget:
    followTarget(here);
    break;
  case LineUpForRam:
    lineUpForRam(here);
    break;
  case Ram:
    ram();
    break;
  default:
    break;
  }
  // Runs after the mode wrote the input, so a fireOption applied by beginKey earlier in this call
  // takes effect this frame.
  fire();
}

void VantelKIInputScriptable::advanceKeys(float dt) {
  // The blend advances even with no keys; only a finished blend with a valid current key moves on.
  m_blend.update(dt);
  if (!m_blend.isFinishedBlending() || m_keys.empty() || m_current < 0)
    return;
  const bool hasNext = m_current + 1 < getKeyCount();
  // Once the last key's event has fired, it stays quiet until addScriptKey or startAt clears
  // m_lastKeyEventFired.
  if (!hasNext && m_lastKeyEventFired)
    return; // the last order ended long ago; it holds
  {
    // The event's function may change the orders (startAt frees the old
    // ones): the event lives until its function has returned.
    VSmartPtr<VantelLUAEvent> event = m_keys[static_cast<std::size_t>(m_current)].event;
    if (event)
      event->fire();
  }
  // The event may have emptied or replaced the keys, so the index is checked again before use.
  if (m_keys.empty() || m_current < 0 || m_current >= getKeyCount())
    return;
  // The ended key becomes the blend's start, so the next key blends from the place this one aimed
  // at.
  m_previous = m_current;
  if (m_current + 1 >= getKeyCount()) {
    // The last order has ended: it holds its place until a new startAt.
    m_lastKeyEventFired = true;
    // HoldTime keeps the final blend running practically for ever, so it does not finish again.
    m_blend.setTime(HoldTime);
    m_blend.setToZero();
    m_blend.blendToOne();
    return;
  }
  beginKey(m_current + 1);
}

void VantelKIInputScriptable::beginKey(int index) {
  m_current = index;
  const AIScriptKey& key = m_keys[static_cast<std::size_t>(index)];
  // The key's duration becomes the blend time from the previous key to this one.
  m_blend.setTime(key.duration);
  // fireOption 1 turns primary fire on, any other nonzero value turns it off, and 0 leaves it as
  // it was.
  if (key.fireOption != 0)
    m_input->primaryFire = key.fireOption == 1 ? 1 : 0;
  m_blend.setToZero();
  m_blend.blendToOne();
  switch (key.kind) {
  case AIKeyKind::DriveTo:
    m_mode = FollowKeys;
    // Place keys follow no object, so the destroy listener is switched off.
    listenForDestroyedTarget(false);
    break;
  case AIKeyKind::DriveToNearestEnemy:
    m_mode = FollowTarget;
    // setTargetObject switches the destroy listener on, so a destroyed target is dropped in
    // OnHandleCallback.
    setTargetObject(nearestOtherEnemy());
    break;
  case AIKeyKind::DriveToNearestPlayer:
    m_mode = FollowTarget;
    setTargetObject(nearestPlayerBuggy());
    break;
  case AIKeyKind::RamNearestPlayer:
    m_mode = LineUpForRam;
    // The ram target is a player number read from the player manager each frame, so the destroy
    // listener is switched off.
    m_ramTarget = nearestPlayer();
    listenForDestroyedTarget(false);
    ramsWithBoost(); // warns once when the unit cannot boost
    break;
  default:
    break;
  }
}

bool VantelKIInputScriptable::trackPlace(const hkvVec3& position, TrackPlace& out) {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // Fails without a ready mapper with positive length, or with a non-finite position; the !(x > 0)
  // form also rejects NaN.
  if (!mapper || !mapper->isSectormapperReady() || !(mapper->totalLength > 0.0f) || !position.isFinite())
    return false;
  const SectorInterpolationParams where =
      mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  // Negative or NaN progress or lateral counts as off the map.
  if (!(where.progress >= 0.0f) || !(where.lateral >= 0.0f))
    return false;
  const float players =
      VantelPlayerManager::sGlobalManager ? VantelPlayerManager::sGlobalManager->getCurrentProgress() : 0.0f;
  out.progress = where.progress;
  // Example: track length 5000 m, unit progress 0.52, players 0.5: (0.02 × 5000) / 50 = 2 screen
  // units ahead.
  out.screenProgress = (where.progress - players) * mapper->totalLength / MetresPerScreenUnit;
  out.lateral = where.lateral;
  out.dirX = finiteOr(where.dirX, 0.0f);
  out.dirY = finiteOr(where.dirY, 0.0f);
  // Non-finite direction components become 0; only a non-finite screen progress makes the call
  // fail.
  return std::isfinite(out.screenProgress);
}

bool VantelKIInputScriptable::lost(const TrackPlace& here) {
  // With the defaults, an enemy at screen progress 2 is past 1.8 and is removed, while one at -0.4
  // stays.
  if (!m_removeWhenLost ||
      (here.screenProgress <= mRemoveThresholdFront && here.screenProgress >= mRemoveThresholdBack))
    return false;
  Vision::Error.SystemMessage("!!!!!!   ENEMY LOST  (%s, prog: %f)    !!!!!", m_owner->GetObjectKey(),
                              static_cast<double>(here.progress));
  if (VantelLevelInfoManager::sGlobalManager)
    ++VantelLevelInfoManager::sGlobalManager->lostAiCount;
  // Returning true stops steerByOrders, so nothing more is written for the removed owner.
  m_owner->Remove();
  return true;
}

hkvVec3 VantelKIInputScriptable::heading() const {
  // Column 1 of the rotation is taken as forward, and z is dropped to keep the heading on the
  // ground plane.
  hkvVec3 forward = m_owner->GetRotationMatrix().getColumn(1);
  forward.z = 0.0f;
  const float length = forward.getLength();
  // A vertical or non-finite forward vector gives zero, which makes driveTo's dot product 0.
  if (!(length > 1e-6f) || !std::isfinite(length))
    return hkvVec3(0.0f, 0.0f, 0.0f);
  return forward / length;
}

VantelKIInputScriptable::DriveOutput VantelKIInputScriptable::driveTo(const DriveLaw& law,
                                                                      const DriveState& s,
                                                                      float targetFrontBack,
                                                                      float targetLeftRight) {
  DriveOutput out;
  // Throttle: full when the target is mFrontBackDiffMax or more ahead, full
  // brake when it is mFrontBackDiffMin or more behind.
  const float ahead = targetFrontBack - s.progress;
  float e = 1.0f;
  // Limits that are equal and opposite would divide by zero, so e stays 1 and the throttle is
  // full.
  if (law.frontBackDiffMax != -law.frontBackDiffMin) {
    if (ahead < -law.frontBackDiffMin)
      e = 0.0f;
    else if (ahead > law.frontBackDiffMax)
      e = 1.0f;
    else
      e = (ahead + law.frontBackDiffMin) / (law.frontBackDiffMax + law.frontBackDiffMin);
  }
  // Maps e from 0..1 to a throttle of -1..1. Example: limits 0.5 and 0.5 with the target 0.25
  // ahead give e = 0.75 / 1.0 = 0.75 and a throttle of 0.5.
  out.throttle = 2.0f * e - 1.0f;
  // Never slower than the minimum speed: below it the throttle rises to full
  // over kMinSpeedRamp m/s.
  const float minSpeed = law.minSpeedKmh / 3.6f;
  if (s.speed < minSpeed) {
    const float g = s.speed - minSpeed;
    // m is (g + 5) / 5 between -5 and 0. Example: 40 km/h is 11.11 m/s, and at 8.61 m/s g = -2.5
    // and m = 0.5, so the throttle is at least 0.5. At standstill m is 0 and the throttle is 1.
    const float m = g < -kMinSpeedRamp ? 0.0f : (g > 0.0f ? 1.0f : (g + kMinSpeedRamp) * 0.2f);
    out.throttle = std::max(out.throttle, 1.0f - m);
  }

  // The angle to the track at which the unit should drive to reach its lateral target.
  const float c = ramp(targetLeftRight - s.lateral, law.maxLeftRightOffset);
  // Example: lateral 0.3 to a target of 0.5 with range 0.4 gives c = 0.75, so 0.5 × 20 = 10
  // degrees, stored in radians.
  out.correctionAngle = (2.0f * c - 1.0f) * law.maxCorrectionAngle * kDegreesToRadians;

  // The unit's heading against the track's direction.
  const float dot = s.forwardX * s.dirX + s.forwardY * s.dirY;
  // A dot product of exactly 1 or -1, or beyond by rounding, takes angle 0. A zero heading gives
  // dot 0 and an angle of pi/2.
  float a = dot > -1.0f && dot < 1.0f ? std::acos(dot) : 0.0f;
  // The cross product's sign tells which side of the track direction the heading lies on; that
  // side gets a negative angle.
  if (s.dirX * s.forwardY - s.dirY * s.forwardX > 0.0f)
    a = -a;
  out.headingAngle = finiteOr(a, 0.0f);

  const float w = out.correctionAngle - out.headingAngle;
  // Example: correction 10 degrees, heading 0 and range 20 degrees give ramp 0.75 and steering
  // 0.5; 20 degrees or more off saturates at +1 or -1.
  out.steering = 2.0f * ramp(w, law.maxAngleDifferenceSteering * kDegreesToRadians) - 1.0f;
  out.throttle = finiteOr(out.throttle, 0.0f);
  out.steering = finiteOr(out.steering, 0.0f);
  return out;
}

void VantelKIInputScriptable::driveTowards(const TrackPlace& here, float targetFrontBack,
                                           float targetLeftRight) {
  // Copies the editor fields into a DriveLaw so the static law can also run without a component.
  DriveLaw law;
  law.frontBackDiffMax = mFrontBackDiffMax;
  law.frontBackDiffMin = mFrontBackDiffMin;
  law.maxLeftRightOffset = mMaxLeftRightOffset;
  law.maxCorrectionAngle = mMaxCorrectionAngle;
  law.maxAngleDifferenceSteering = mMaxAngleDifferenceSteering;
  law.minSpeedKmh = mMinSpeedKmh;
  DriveState state;
  state.progress = here.screenProgress;
  state.lateral = here.lateral;
  state.dirX = here.dirX;
  state.dirY = here.dirY;
  const hkvVec3 forward = heading();
  state.forwardX = forward.x;
  state.forwardY = forward.y;
  // Without a physical property the speed reads 0, which with the default 40 km/h forces full
  // throttle through the minimum-speed rule.
  state.speed = m_physical ? m_physical->speed : 0.0f;
  const DriveOutput out = driveTo(law, state, targetFrontBack, targetLeftRight);
  m_input->throttle = out.throttle;
  m_input->steering = out.steering;
  if (mDebugOn) {
    DebugManager::printAtWorldPosition(m_owner->GetPosition(), "target: lr:%f  fb:%f th:%f st:%f",
                                       static_cast<double>(targetLeftRight),
                                       static_cast<double>(targetFrontBack),
                                       static_cast<double>(out.throttle), static_cast<double>(out.steering));
  }
}

float VantelKIInputScriptable::lateralNextTo(float t, float o, float q) {
  // Example: t 0.5, o 0.2, q 0.3 gives 0.3; t 0.1, o 0.2, q 0 gives t - o = -0.1, so it falls back
  // to 0.3.
  if (t > q)
    return t - o > 0.0f ? t - o : t + o;
  // Example: t 0.9, o 0.2, q 1 gives t + o = 1.1, which is not below 1, so 0.7.
  return t + o < 1.0f ? t + o : t - o;
}

void VantelKIInputScriptable::followTarget(const TrackPlace& here) {
  // A target that is being removed is dropped before use.
  if (m_targetObject && m_targetObject->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    m_targetObject = nullptr;
  const AIScriptKey* key = getKey(m_current);
  if (!m_targetObject) {
    // The search follows the current key's kind: enemy keys look for another enemy and all others
    // for the nearest player buggy. A new target is driven to from the next frame.
    setTargetObject(key && key->kind == AIKeyKind::DriveToNearestEnemy ? nearestOtherEnemy()
                                                                       : nearestPlayerBuggy());
    return;
  }
  TrackPlace there;
  if (!key || !trackPlace(m_targetObject->GetPosition(), there))
    return;
  // Here the key's frontBack and leftRight are offsets from the target object, not track
  // positions.
  driveTowards(here, there.screenProgress + key->frontBack,
               lateralNextTo(there.lateral, key->leftRight, here.lateral));
}

void VantelKIInputScriptable::lineUpForRam(const TrackPlace& here) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  const AIScriptKey* key = getKey(m_current);
  if (m_ramTarget == PlayerNumber::NoPlayer || !players || !key)
    return;
  const PlayerLevelState& target = players->getPlayerLevelState(m_ramTarget);
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // The target's screen position uses the same formula as trackPlace.
  const float targetScreen =
      (target.trackProgress - players->getCurrentProgress()) * mapper->totalLength / MetresPerScreenUnit;
  const float frontBack = targetScreen + key->frontBack;
  const float leftRight = lateralNextTo(target.lateralPosition, key->leftRight, here.lateral);
  driveTowards(here, frontBack, leftRight);
  // Ramming starts only once boost is not needed or is not recharging, and the unit is within 0.02
  // across and 0.075 along the track of its lined-up place.
  const bool boostReady = !ramsWithBoost() || !m_boost || !m_boost->recharging;
  if (boostReady && std::fabs(here.lateral - leftRight) < kRamLateralTolerance &&
      std::fabs(here.screenProgress - frontBack) < kRamProgressTolerance)
    m_mode = Ram;
}

void VantelKIInputScriptable::ram() {
  const bool withBoost = ramsWithBoost();
  // A ram that asked for boost and is not boosting goes back to lining up. Without a boost
  // property this happens on the frame after boost was first asked.
  if (withBoost && m_input->boostWanted && (!m_boost || !m_boost->boosting)) {
    // The boost ran out: line up again while it recharges.
    m_input->boostWanted = 0;
    m_mode = LineUpForRam;
    return;
  }
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players || m_ramTarget == PlayerNumber::NoPlayer)
    return;
  const hkvVec3 position = m_owner->GetPosition();
  const hkvVec3 forward = heading();
  const hkvVec3 target = players->getPlayerLevelState(m_ramTarget).position;
  const float targetAngle = angleToTarget(position, forward, target);
  const float angle = ramSteeringAngle(position, forward, target);
  // Ramming always runs at full throttle; steering is the angle over 30 degrees, so 51 degrees
  // gives 1.7.
  m_input->throttle = 1.0f;
  m_input->steering = angle / kRamMaxSteeringAngle;
  // Boost is asked only while the target lies within 45 degrees of the heading.
  m_input->boostWanted = withBoost && targetAngle < kRamFullTurnAngle ? 1 : 0;
  if (mDebugOn) {
    const hkvVec3 lift(0.0f, 0.0f, 1.0f);
    if (DebugManager* debug = DebugManager::sGlobalManager) {
      debug->drawDirection(forward, position + lift, VColorRef(0, 255, 0));
      debug->drawDirection(target - position, position + lift, VColorRef(255, 0, 0));
    }
    DebugManager::printAtWorldPositionWithOffset(position, 0.0f, 20.0f, "targetDirAngle: %f",
                                                 static_cast<double>(targetAngle));
    DebugManager::printAtWorldPositionWithOffset(position, 0.0f, 40.0f, "steeringAngle: %f",
                                                 static_cast<double>(angle));
  }
}

float VantelKIInputScriptable::angleToTarget(const hkvVec3& position, const hkvVec3& heading,
                                             const hkvVec3& target) {
  const float dx = target.x - position.x;
  const float dy = target.y - position.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float headingLength = std::sqrt(heading.x * heading.x + heading.y * heading.y);
  // Zero distance or a zero heading returns 0 degrees, which ram treats as lined up and boosts.
  if (!(distance > 1e-6f) || !(headingLength > 1e-6f) || !std::isfinite(distance) ||
      !std::isfinite(headingLength))
    return 0.0f;
  const float cosine =
      std::clamp((heading.x * dx + heading.y * dy) / (distance * headingLength), -1.0f, 1.0f);
  return std::acos(cosine) * kRadiansToDegrees;
}

float VantelKIInputScriptable::ramSteeringAngle(const hkvVec3& position, const hkvVec3& heading,
                                                const hkvVec3& target) {
  const float dx = target.x - position.x;
  const float dy = target.y - position.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float headingLength = std::sqrt(heading.x * heading.x + heading.y * heading.y);
  if (!(distance > 1e-6f) || !(headingLength > 1e-6f) || !std::isfinite(distance) ||
      !std::isfinite(headingLength))
    return 0.0f;
  const float hx = heading.x / headingLength;
  const float hy = heading.y / headingLength;
  const float cross = hx * dy - hy * dx;
  float angle = kRamMaxSteeringAngle;
  // Within 45 degrees the angle follows the circle; beyond that, steering is the full 30 degrees.
  if (angleToTarget(position, heading, target) < kRamFullTurnAngle) {
    // The circle that touches the heading at the unit and runs through the
    // target has the radius R = d / (2 sin(angle)).
    const float sine = std::fabs(cross) / distance;
    // Example: distance 10 and sine 0.5 give R = 10, x = 2 / 10.5 ≈ 0.19, an angle of about 11
    // degrees, and about 18.7 after the gain.
    const float x = sine > 0.0f ? 2.0f / (distance / (2.0f * sine) + 0.5f) : 0.0f;
    angle = x < 0.5235988f ? std::asin(x) * kRadiansToDegrees : kRamMaxSteeringAngle;
  }
  // A positive cross product, with the target counter-clockwise of the heading, makes the angle
  // negative.
  if (cross > 0.0f)
    angle = -angle;
  return angle * kRamSteeringGain;
}

void VantelKIInputScriptable::fire() {
  // Trigger is called on every frame a flag is set. Release goes out only on the frame a flag
  // drops, compared with the previous frame's flags.
  const bool primary = m_input->primaryFire != 0;
  const bool secondary = m_input->secondaryFire != 0;
  if (m_triggerShot) {
    if (primary)
      m_triggerShot->callTriggerShot(0); // nothing while the caller is blocked
    else if (m_primaryFireBefore)
      m_triggerShot->callReleaseShot(0);
    if (secondary)
      m_triggerShot->callTriggerShot(1);
    else if (m_secondaryFireBefore)
      m_triggerShot->callReleaseShot(1);
  }
  m_primaryFireBefore = primary;
  m_secondaryFireBefore = secondary;
}

// --- targets -------------------------------------------------------------------------------

void VantelKIInputScriptable::setTargetObject(VisBaseEntity_cl* object) {
  // Also called with null, which still switches the destroy listener on.
  m_targetObject = object;
  listenForDestroyedTarget(true);
}

void VantelKIInputScriptable::listenForDestroyedTarget(bool listen) {
  // The registration state is tracked, so repeated calls with the same value do not register or
  // deregister twice.
  if (listen == m_listening)
    return;
  m_listening = listen;
  if (listen)
    VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
  else
    VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
}

VisBaseEntity_cl* VantelKIInputScriptable::nearestOtherEnemy() const {
  const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (!levels || !m_owner)
    return nullptr;
  // The unit may be an enemy itself: the nearest one other than it.
  const hkvVec3& p = m_owner->GetPosition();
  const DynArray_cl<VisBaseEntity_cl*> found = levels->getEnemiesInRange(p.x, p.y, p.z, SearchRange, 2);
  // The first found entry that is not the owner is returned.
  for (int i = 0; i < found.GetSize(); ++i) {
    VisBaseEntity_cl* enemy = found.Get(i);
    if (enemy && enemy != static_cast<VisBaseEntity_cl*>(m_owner))
      return enemy;
  }
  return nullptr;
}

PlayerNumber::Enum VantelKIInputScriptable::nearestPlayer() const {
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players || !m_owner)
    return PlayerNumber::NoPlayer;
  return players->getNearestPlayerInRange(m_owner->GetPosition(), SearchRange);
}

VisBaseEntity_cl* VantelKIInputScriptable::nearestPlayerBuggy() const {
  const PlayerNumber::Enum player = nearestPlayer();
  if (player == PlayerNumber::NoPlayer)
    return nullptr;
  // Reached only when nearestPlayer found a player, which requires the player manager to exist.
  VantelBaseEntity* buggy = VantelPlayerManager::sGlobalManager->getPlayerEntity(player);
  // The unit does not chase itself (the player's own buggy under this driver).
  return buggy == m_owner ? nullptr : buggy;
}

bool VantelKIInputScriptable::ramsWithBoost() {
  if (!mBoostWhenRamming)
    return false;
  if (m_owner && m_owner->Components().GetComponentOfType<VantelBoost>())
    return true;
  // The warning is issued once per driver; later calls return false silently.
  if (!m_missingBoostWarned) {
    m_missingBoostWarned = true;
    Vision::Error.Warning(
        "VantelKIInputScriptable (%s): mBoostWhenRamming ist an, aber die Entity hat keinen "
        "VantelBoost; es wird ohne Boost gerammt",
        m_owner ? m_owner->GetObjectKey() : "");
  }
  return false;
}
