/*
 * Turns its owner entity, which must be a child of a carrier, towards the nearest player once per
 * VantelCallback3 tick. onStart registers for that callback and resets the rest angle; each
 * callback runs update, which gets the nearest player's position, and aimAt, which picks one of
 * two modes by mFixedZPos. The first mode steps the yaw about the carrier's vertical axis at
 * mAnglePerSecond inside ±mShotAngleRange; the second sets yaw and pitch in one go. When
 * mUseViewRange is set, a target farther than mViewRange blocks the unit's shots through the
 * trigger-shot caller taken in attachToCompound. Serialize keeps the editor variables behind a
 * version byte.
 */
#include "combat/VantelWeaponTurret.h"

#include <algorithm>
#include <cmath>

#include "combat/VantelShot.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelPlayerManager.h"

VTYPE_IMPLEMENT(VantelWeaponTurret, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelWeaponTurret)

namespace {
// Written first on save and checked by readVersion on load; the fields after it are read in the
// same fixed order they are written.
constexpr std::uint8_t kArchiveVersion = 5;
// Degrees per radian (180/π); every angle compared with mShotAngleRange or given to
// SetLocalOrientation is in degrees.
constexpr float kRadToDeg = 57.29578f;

// The horizontal part of v, normalised; false when it has no length.
bool flatDirection(hkvVec3 v, hkvVec3& out) {
  // Dropping z keeps only the ground-plane part, so a target straight above or below has no
  // horizontal direction and gives false, leaving the turret unturned for that tick.
  v.z = 0.0f;
  if (!(v.getLengthSquared() > 1e-12f) || !v.normalize())
    return false;
  out = v;
  return true;
}

// Wraps only once, so inputs within (-540, 540) land in [-180, 180]; for example 170 + 15 = 185
// becomes -175.
float wrapDegrees(float angle) {
  if (angle > 180.0f)
    angle -= 360.0f;
  else if (angle < -180.0f)
    angle += 360.0f;
  return angle;
}
} // namespace

// Each variable is bound to its member together with a default string and a description; the
// defaults match the header's initialisers, so a turret made in code behaves like a freshly placed
// one.
void VantelWeaponTurret::VantelWeaponTurret_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelWeaponTurret;
  vars->AddFloat("mShotAngleRange", &C::mShotAngleRange, "90.0",
                 "Wieweit kann sich der Geschützturm drehen, ausgehend von einem Initialwert von 0°");
  vars->AddFloat("mAnglePerSecond", &C::mAnglePerSecond, "30.0",
                 "Wie schnell soll sich der Geschützturm drehen können ? (deg/s)");
  vars->AddFloat("mViewRange", &C::mViewRange, "30.0", "Wie hoch ist die Sichtweite?");
  vars->AddBool("mFixedZPos", &C::mFixedZPos, "TRUE", "Soll die Z Position des Geschützes fest sein?");
  vars->AddBool("mCanShootInAllDirections", &C::mCanShootInAllDirections, "TRUE",
                "Kann das Turret in alle Richtungen schiessen?");
  vars->AddBool("mUseViewRange", &C::mUseViewRange, "FALSE", "Soll die Sichtweite begrenzt werden?");
}

// Passes m_registered, the same flag that onStart and onStop use.
VantelWeaponTurret::~VantelWeaponTurret() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelWeaponTurret::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // An error in the base part stops here, so none of this component's fields are read from an
  // archive that is already bad.
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mShotAngleRange << mAnglePerSecond << static_cast<std::int32_t>(mFixedZPos)
       << mViewRange << static_cast<std::int32_t>(mCanShootInAllDirections)
       << static_cast<std::int32_t>(mUseViewRange);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelWeaponTurret", " Komponente"))
    return;
  // Values are read into locals that start from the current settings, and the members are assigned
  // only after the hasError check, so a short or broken archive leaves the turret unchanged.
  std::int32_t fixedZ = TRUE, allDirections = TRUE, useViewRange = FALSE;
  float range = mShotAngleRange, speed = mAnglePerSecond, view = mViewRange;
  ar >> range >> speed >> fixedZ >> view >> allDirections >> useViewRange;
  if (ar.hasError())
    return;
  mShotAngleRange = range;
  mAnglePerSecond = speed;
  mViewRange = view;
  // Any nonzero stored int becomes TRUE, so odd values such as 7 still compare equal to TRUE.
  mFixedZPos = fixedZ ? TRUE : FALSE;
  mCanShootInAllDirections = allDirections ? TRUE : FALSE;
  mUseViewRange = useViewRange ? TRUE : FALSE;
}

void VantelWeaponTurret::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelWeaponTurret::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelWeaponTurret::attachToCompound(VantelCompoundInterface* compound) {
  // setOutOfView does nothing until this caller is set, so view-range blocking only takes effect
  // once the turret is part of a compound.
  m_triggerCaller =
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
}

void VantelWeaponTurret::detachFromCompound(VantelCompoundInterface*) {
  // The unit's weapons are not held back by a turret that left it.
  setOutOfView(false);
  // Cleared after the unblock above, because setOutOfView needs the caller to still be present.
  m_triggerCaller = nullptr;
}

void VantelWeaponTurret::onStart() {
  if (!m_owner)
    return;
  // Without a parent the turret warns and never registers, so it never updates; aimAt also returns
  // early in this case.
  if (!m_owner->GetParent()) {
    Vision::Error.Warning("VantelWeaponTurret::init; Die Entity (ID: %llx) benötig einen Parent",
                          static_cast<unsigned long long>(m_owner->GetUniqueID()));
    return;
  }
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  // A nonzero yaw is reset so the rest angle is 0, which is the centre of the ±mShotAngleRange
  // window.
  if (m_owner->GetLocalOrientation().x != 0.0f)
    m_owner->SetLocalOrientation(hkvVec3());
  m_ownPosition = m_owner->GetPosition();
  // Each VantelBaseEntity child that has a VantelShot gets mFixedVerticalVelocity set from
  // mFixedZPos (1 or 0).
  for (int i = 0; i < m_owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = m_owner->GetChild(i);
    if (!child || !child->IsOfType(VantelBaseEntity::GetClassTypeId()))
      continue;
    if (auto* shot = child->Components().GetComponentOfType<VantelShot>())
      shot->mFixedVerticalVelocity = mFixedZPos ? 1 : 0;
  }
}

void VantelWeaponTurret::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelWeaponTurret::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the VantelCallback3 sender drives an update; other callbacks are ignored.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(Vantel::frameTime());
}

void VantelWeaponTurret::setOutOfView(bool outOfView) {
  if (m_triggerCaller)
    m_triggerCaller->setBlockedOutOfView(outOfView);
}

void VantelWeaponTurret::update(float dt) {
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players || (!players->getPlayerEntity(PlayerNumber::Player1) &&
                   !players->getPlayerEntity(PlayerNumber::Player2))) {
    // Nobody to aim at: a turret with a limited view sees nobody.
    setOutOfView(mUseViewRange != FALSE);
    return;
  }
  aimAt(players->getNearestPlayerPosition(m_owner ? m_owner->GetPosition() : hkvVec3()), dt);
}

void VantelWeaponTurret::aimAt(const hkvVec3& target, float dt) {
  if (!m_owner || !m_owner->GetParent())
    return;
  m_playerPosition = target;
  // Measured from where the turret is now, in either mode.
  m_ownPosition = m_owner->GetPosition();
  const hkvVec3 toTarget = m_playerPosition - m_ownPosition;
  // Without mUseViewRange the target is always in range. With a range of 30 and a target 40 away,
  // shots are blocked, but the turret keeps turning towards it.
  const bool inRange = !mUseViewRange || toTarget.getLength() <= mViewRange;
  setOutOfView(!inRange);
  if (mFixedZPos)
    turnAboutVerticalAxis(toTarget, dt);
  else
    aimFreely(m_playerPosition);
}

void VantelWeaponTurret::turnAboutVerticalAxis(const hkvVec3& toTarget, float dt) {
  // Both directions in the carrier's frame, on its ground plane.
  const hkvMat3 toParent = m_owner->GetParent()->GetRotationMatrix().getTransposed();
  hkvVec3 v, f;
  if (!flatDirection(toParent * toTarget, v) || !flatDirection(toParent * m_owner->GetDirection(), f))
    return;
  const hkvVec3 front = -f;
  // The clamp keeps rounding just past ±1 from making acos return NaN.
  const float angle = std::acos(std::clamp(v.dot(front), -1.0f, 1.0f)) * kRadToDeg;
  // The expression is the z of f × v; a positive value turns with sign -1, otherwise +1.
  float sign = v.y * f.x - f.y * v.x > 0.0f ? -1.0f : 1.0f;
  // Under 0.1° the turret holds still instead of jittering around the target.
  if (angle < 0.1f)
    sign = 0.0f;
  // The step is the smaller of the remaining angle and the speed limit. At 30°/s and dt = 0.1 s
  // the limit is 3°, so a gap of 2° gives a step of 2°.
  const float step = std::min(angle, dt * mAnglePerSecond);
  // With a range of 90 and a current yaw of 88, a step of +3 gives 91; that fails the strict test,
  // so the yaw stays at 88 rather than stopping at the edge.
  const float turned = wrapDegrees(m_owner->GetLocalOrientation().x + sign * step);
  // A turn past the range is refused as a whole.
  if (-mShotAngleRange < turned && turned < mShotAngleRange)
    m_owner->SetLocalOrientation(hkvVec3(turned, 0.0f, 0.0f));
}

void VantelWeaponTurret::aimFreely(const hkvVec3& target) {
  // The front (-x) towards the target: the x axis along own - target.
  hkvVec3 d = m_ownPosition - target;
  if (!d.normalize())
    return;
  hkvMat3 toParent = m_owner->GetParent()->GetRotationMatrix();
  // If inversion fails, d stays in world space and the angles are taken in world axes.
  if (toParent.invert())
    d = toParent * d;
  // The yaw is clamped to the range, but the pitch is not, and neither is limited by
  // mAnglePerSecond; roll is always 0.
  const float yaw = std::clamp(std::atan2(d.y, d.x) * kRadToDeg, -mShotAngleRange, mShotAngleRange);
  // A target above the turret gives a negative d.z and so a positive pitch.
  const float pitch = std::asin(std::clamp(-d.z, -1.0f, 1.0f)) * kRadToDeg;
  m_owner->SetLocalOrientation(hkvVec3(yaw, pitch, 0.0f));
}
