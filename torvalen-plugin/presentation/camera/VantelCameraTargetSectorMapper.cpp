/*
 * Drives a camera target point that follows its owner in track coordinates rather than world
 * space. Each Vantel::VantelCallback4 callback runs step with the timer's frame time. The owner's
 * position is mapped to sector progress and lateral place. The lateral value and the front-back
 * lead each move a damped amount towards their goals. The result is mapped back onto the track,
 * smoothed in XY, and given the owner's height. The compound's boost property slows the front-back
 * and smoothing speeds while boosting. onStart seeds this state at the owner.
 */
#include "presentation/camera/VantelCameraTargetSectorMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelBoostProperty.h"

VTYPE_IMPLEMENT(VantelCameraTargetSectorMapper, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCameraTargetSectorMapper)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
constexpr float kBoostingFactor = 0.3f;

// Moves `value` towards `desired` by at most `step`.
float approach(float value, float desired, float step) {
  const float d = desired - value;
  const float move = std::min(step, std::fabs(d));
  return value + (d < 0.0f ? -move : move);
}
} // namespace

void VantelCameraTargetSectorMapper::VantelCameraTargetSectorMapper_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelCameraTargetSectorMapper;
  vars->AddFloat("mMaxLeftRightOffset", &C::mMaxLeftRightOffset, "0.2",
                 "Wie weit darf das Target von der Mitte des Sektors abweichen? (zwischen 0 und 0.5)");
  vars->AddFloat(
      "mLeftRightDamping", &C::mLeftRightDamping, "1.0",
      "Wie stark hält sich das Target an seine Zielposition (in LinksRechts Richtung). Je grösser, "
      "desto härter hängt das Target am Ziel.");
  vars->AddFloat("mFrontBackDamping", &C::mFrontBackDamping, "30.0",
                 "Wie stark hält sich das Target an seine Zielposition (in Fahrtrichtung). Je grösser, desto "
                 "härter hängt das Target am Ziel.");
  vars->AddFloat(
      "mAbsolutePositionDamping", &C::mAbsolutePositionDamping, "15.0",
      "Das hier soll die Fehler des SectorMappers überdecken, indem die ausgerechnete Position noch "
      "ein kleines Damping bekommt. Nicht zu niedrig setzen!");
}

VantelCameraTargetSectorMapper::~VantelCameraTargetSectorMapper() {
  Vantel::deregisterOnce(Vantel::VantelCallback4, this, m_registered);
  m_point = nullptr;
}

BOOL VantelCameraTargetSectorMapper::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelCameraTargetSectorMapper::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelCameraTargetSectorMapper::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The field order here must match the reads below: offset, front-back, left-right, absolute.
    ar << kArchiveVersion << mMaxLeftRightOffset << mFrontBackDamping << mLeftRightDamping
       << mAbsolutePositionDamping;
    return;
  }
  // If the version check fails, loading stops and the members keep their current values.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelCameraTargetSectorMapper",
                                        " Komponente"))
    return;
  // Values are read into locals first, so a short or broken archive leaves the members untouched.
  float maxOffset = 0.0f, frontBack = 0.0f, leftRight = 0.0f, absolute = 0.0f;
  ar >> maxOffset >> frontBack >> leftRight >> absolute;
  if (ar.hasError())
    return;
  mMaxLeftRightOffset = maxOffset;
  mFrontBackDamping = frontBack;
  mLeftRightDamping = leftRight;
  mAbsolutePositionDamping = absolute;
}

void VantelCameraTargetSectorMapper::attachToCompound(VantelCompoundInterface* compound) {
  m_boost = VantelCompoundInterface::getOrCreateProperty<VantelBoostProperty>(compound);
}

void VantelCameraTargetSectorMapper::onStart() {
  m_point = new VantelCameraTargetPoint();
  if (m_owner) {
    const hkvVec3 p = m_owner->GetPosition();
    // The smoothed position starts at the owner, so the first smoothing step does not pull in from
    // the origin. Only XY is kept because the height comes from the owner each step.
    m_smoothed.set(p.x, p.y, 0.0f);
    m_point->setPosition(p);
  }
  Vantel::registerOnce(Vantel::VantelCallback4, this, m_registered);
}

void VantelCameraTargetSectorMapper::onStop() {
  m_point = nullptr;
  Vantel::deregisterOnce(Vantel::VantelCallback4, this, m_registered);
}

void VantelCameraTargetSectorMapper::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback4)
    return;
  // Without a timer, dt is 0, so lateral, lead and boost factor stay unchanged.
  IVTimer* timer = Vision::GetTimer();
  step(timer ? timer->GetTimeDifference() : 0.0f);
}

void VantelCameraTargetSectorMapper::step(float dt) {
  VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager;
  if (!m_owner || !m_point || !sectors)
    return;
  const hkvVec3 owner = m_owner->GetPosition();
  const SectorInterpolationParams where = sectors->getSectorInterpolationFromWorldPosExact(owner.getAsVec2());
  // A progress of -1 is the mapper's no-result value. The step is then skipped and the point stays
  // where it was.
  if (where.progress == -1.0f)
    return;

  // The goal is kBoostingFactor (0.3) while boosting and 1 otherwise. m_boostFactor eases towards
  // it; from 1 with dt 0.1 it becomes 1 + (0.3 - 1) * 0.1 = 0.93.
  const float boost = m_boost && m_boost->boosting ? kBoostingFactor : 1.0f;
  // A long frame (dt above 1) would overshoot past the goal and could reach
  // 0, which the lag below divides by: the step stops at the goal.
  m_boostFactor += (boost - m_boostFactor) * std::min(dt, 1.0f);

  // Lateral: towards the owner's place across the road, kept near the middle.
  const float desiredLateral =
      std::clamp(where.lateral, 0.5f - mMaxLeftRightOffset, 0.5f + mMaxLeftRightOffset);
  const float dLateral = std::fabs(desiredLateral - m_lateral);
  // Within 0.1 of the goal the gain falls off linearly. A gap of 0.05 gives 0.5, so with damping 4
  // and dt 0.02 the move is 0.5 * 4 * 0.02 = 0.04.
  const float gLateral = dLateral > 0.1f ? 1.0f : 10.0f * dLateral;
  m_lateral = approach(m_lateral, desiredLateral, gLateral * mLeftRightDamping * dt);

  // Front-back: the owner's lead over the players in units of 50 metres of
  // track. A map without length has no units to count in: the target then
  // stays level with the players.
  const float players = VantelPlayerManager::sGlobalManager
                            ? VantelPlayerManager::sGlobalManager->getCurrentProgress()
                            : where.progress;
  // Expresses 50 track-length units as progress. With inverseTotalLength 1/1000, unit is 0.05, so
  // an owner 0.1 ahead of the players wants a lead of 2.
  const float unit = kFrontBackUnit * sectors->inverseTotalLength;
  const float desiredFrontBack =
      unit > 0.0f && std::isfinite(unit) ? (where.progress - players) / unit : 0.0f;
  const float dFrontBack = std::fabs(desiredFrontBack - m_frontBack);
  // Same fall-off as the lateral one but over 0.075, so a gap of 0.0375 halves the speed. The
  // boost factor scales this speed as well.
  const float gFrontBack = dFrontBack > 0.075f ? 1.0f : dFrontBack / 0.075f;
  m_frontBack = approach(m_frontBack, desiredFrontBack, mFrontBackDamping * gFrontBack * m_boostFactor * dt);

  // The point on the track; a progress beyond either end is held at it.
  SectorInterpolationParams at;
  // The lead is turned back into progress with the same unit. A settled lead of 2 with unit 0.05
  // puts the point 0.1 ahead of the players.
  at.progress = std::clamp(players + (std::isfinite(unit) ? unit : 0.0f) * m_frontBack, 0.0f, 1.0f);
  at.lateral = m_lateral;
  const hkvVec2 onTrack = sectors->getWorldPosFromSectorInterpolation(at);
  // (-1, -1) is the mapper's no-result position. Smoothing is then skipped and the last smoothed
  // XY is used.
  if (!(onTrack.x == -1.0f && onTrack.y == -1.0f)) {
    // The boost factor stays between 0.3 and 1, so the lag stays finite.
    VantelHelper::smoothFollowXY(m_smoothed, hkvVec3(onTrack.x, onTrack.y, 0.0f),
                                 mAbsolutePositionDamping * m_boostFactor, 5.0f / m_boostFactor, dt);
  }
  // Only XY is smoothed; the height follows the owner directly.
  m_point->setPosition(hkvVec3(m_smoothed.x, m_smoothed.y, owner.z));
}
