/*
 * Steers a homing missile through its rigid body, with one update per VantelCallback3 tick.
 * relaunch sets the life and the climb height. update pushes the missile up with impulses until it
 * is near that height, then locks on, picks targets through chooseTarget and sets the velocity
 * straight at a live target, diving when there is none. face turns the body along its velocity,
 * and when the life runs out the compound's on-die caller is called. OnEntityDestroyed clears a
 * target that goes away, and Serialize stores the editor variables behind a version byte.
 */
#include "combat/VantelHomingMissile.h"

#include <algorithm>
#include <cmath>

#include "combat/DamageType.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelHomingMissile, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHomingMissile)

namespace {
// Serialize writes this first, and readVersion checks it when loading.
constexpr std::uint8_t kArchiveVersion = 1;
// A missile chasing a live target never flies lower than this, nor lower
// than the target itself (roads dip below it).
constexpr float kChaseFloor = 3.0f;
} // namespace

// The enum names are listed in the order of TargetMode's values, 0 then 1, and the default strings
// match the member initialisers.
void VantelHomingMissile::VantelHomingMissile_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelHomingMissile;
  vars->AddFloat("mSpeed", &C::mSpeed, "25.0", "Wie schnell ist das Objekt?");
  vars->AddFloat("mLifeTime", &C::mLifeTime, "6.0", "Wie lange ist das Objekt aktiv?");
  vars->AddFloat("mDistance", &C::mDistance, "100.0", "Bis zu welcher Distanz soll das Ziel gesucht werden?");
  vars->AddEnum("mTargetMode", &C::mTargetMode, "NearestEnemy/NearestPlayer", "NearestEnemy",
                "Welches Ziel soll gesucht werden?");
  vars->AddFloat("mTemporaryTargetHeight", &C::mTemporaryTargetHeight, "12.0", "Wie hoch ist das Zwischenziel?");
}

// OnEntityDestroyed is watched for the component's whole life, so the target pointer is cleared
// even while the missile is stopped; the tick callback is only registered between onStart and
// onStop.
VantelHomingMissile::VantelHomingMissile() {
  VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
}

VantelHomingMissile::~VantelHomingMissile() {
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  // m_registered is passed so that the tick registration made by onStart is undone here as well.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelHomingMissile::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  // Saving writes the version and then the fields in the same order that loading reads them.
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mSpeed << mLifeTime << mDistance << mTargetMode << mTemporaryTargetHeight;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelHomingMissile", ""))
    return;
  // Values are read into locals and copied only when the archive shows no error, so a short or
  // broken archive leaves the current settings unchanged.
  float speed = 0, life = 0, distance = 0, height = 0;
  std::int32_t mode = 0;
  ar >> speed >> life >> distance >> mode >> height;
  if (ar.hasError())
    return;
  mSpeed = speed;
  mLifeTime = life;
  mDistance = distance;
  mTargetMode = mode;
  mTemporaryTargetHeight = height;
}

void VantelHomingMissile::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelHomingMissile::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelHomingMissile::attachToCompound(VantelCompoundInterface* compound) {
  // The on-die caller is fetched or created once per compound, so update can end the missile
  // without a lookup each frame; it is null while detached.
  m_onDie = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
}

void VantelHomingMissile::detachFromCompound(VantelCompoundInterface*) {
  m_onDie = nullptr;
}

void VantelHomingMissile::onStart() {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  relaunch();
}

// Example: mTemporaryTargetHeight 12 and a launch at z 5 give a climb height of 17, and the
// missile locks on from z 15 upwards. The target and the lock are cleared for the new flight.
void VantelHomingMissile::relaunch() {
  m_lifeLeft = mLifeTime;
  m_lockedOn = false;
  m_target = nullptr;
  // The body is looked up on every launch; without one, update still counts the life and picks
  // targets but moves nothing.
  m_body = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  // Once per launch: a restart does not raise the height again.
  m_climbHeight = mTemporaryTargetHeight + (m_owner ? m_owner->GetPosition().z : 0.0f);
}

void VantelHomingMissile::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelHomingMissile::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    update(Vantel::frameTime());
  } else if (data->m_pSender == &VantelBaseEntity::OnEntityDestroyed) {
    // Only the pointer is compared, so the target is dropped before it could be used after its
    // destruction.
    if (static_cast<VantelEntityDestroyCallbackData*>(data)->mEntity == m_target)
      m_target = nullptr;
  }
}

void VantelHomingMissile::chooseTarget() {
  if (!m_owner)
    return;
  const hkvVec3 p = m_owner->GetPosition();
  if (mTargetMode == NearestEnemy) {
    const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
    if (!levels)
      return;
    // At most three entities within mDistance are requested, and the count stops at the first null
    // entry.
    DynArray_cl<VisBaseEntity_cl*> nearest = levels->getEnemiesInRange(p.x, p.y, p.z, mDistance, 3);
    int count = 0;
    while (count < nearest.GetSize() && nearest.Get(count))
      ++count;
    if (count == 0)
      return;
    // The game's seeded generator: the same seed picks the same targets.
    const float r = (VantelHelper::sfrand() + 1.0f) * 0.5f;
    // The clamp keeps the pick in 0..count-1: with 3 candidates, r 0.5 gives 1 and r 1.0 gives 3,
    // clamped to 2. A pick that is not a VantelBaseEntity keeps the previous target.
    const int pick = std::clamp(static_cast<int>(r * float(count)), 0, count - 1);
    VisBaseEntity_cl* chosen = nearest.Get(pick);
    m_target = chosen && chosen->IsOfType(VantelBaseEntity::GetClassTypeId()) ? static_cast<VantelBaseEntity*>(chosen)
                                                                              : m_target;
  } else {
    const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
    if (!players)
      return;
    // Any result other than the two players, such as no player in range, clears the target.
    const PlayerNumber::Enum player = players->getNearestPlayerInRange(p, mDistance);
    m_target = player == PlayerNumber::Player1 || player == PlayerNumber::Player2 ? players->getPlayerEntity(player)
                                                                                  : nullptr;
  }
}

void VantelHomingMissile::update(float dt) {
  if (!m_owner)
    return;
  // Once the life is used up, the missile only calls the on-die listeners and returns. Without a
  // caller it returns every frame from then on.
  m_lifeLeft -= dt;
  if (m_lifeLeft <= 0.0f) {
    if (m_onDie)
      m_onDie->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
    return;
  }
  const hkvVec3 position = m_owner->GetPosition();
  // Anywhere from 2 below the climb height upwards, the missile counts as locked on, and a target
  // is chosen again on every such frame.
  if (position.z >= m_climbHeight - 2.0f) {
    m_lockedOn = true;
    chooseTarget();
  }
  hkvVec3 aim;
  bool velocityStyle = false;
  // Climbing: the aim point is 20 ahead along the heading, at the climb height, and the missile is
  // pushed there with impulses.
  if (!m_lockedOn) {
    aim = position + m_owner->GetDirection() * 20.0f;
    aim.z = m_climbHeight;
  } else if (m_target && !m_target->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED)) {
    aim = m_target->GetPosition();
    velocityStyle = true;
    VantelDamageInfoProperty* info =
        VantelCompoundInterface::getOrCreateProperty<VantelDamageInfoProperty>(m_target->getCompoundInterface());
    if (info && info->damage >= info->maxDamage)
      chooseTarget();
  } else {
    // Locked on without a live target: the aim point lies at minus the climb height, so the
    // missile dives.
    aim = position + m_owner->GetDirection();
    aim.z = -m_climbHeight;
  }
  hkvVec3 d = aim - position;
  if (!(d.getLengthSquared() > 1e-12f) || !d.normalize())
    d = hkvVec3(); // aimed at itself: no push this frame
  if (!m_body)
    return;
  // Writes to the body are bracketed by MarkForWrite and UnmarkForWrite whenever the physics
  // module exists.
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  if (velocityStyle) {
    // Example: mSpeed 25 gives a velocity of 125 towards the target, while climbing only adds an
    // impulse of d * dt * mSpeed, about 0.42 for a dt of 1/60.
    m_body->SetLinearVelocity(d * (mSpeed * 5.0f));
    // The floor is the lower of 3 and the target's height: a target at z 1 gives a floor of 1, and
    // a missile below the floor is lifted to it, both the entity and its body.
    const float floor = std::min(kChaseFloor, m_target ? m_target->GetPosition().z : kChaseFloor);
    if (position.z < floor) {
      const hkvVec3 lifted(position.x, position.y, floor);
      m_owner->SetPosition(lifted);
      m_body->SetPosition(lifted);
    }
  } else {
    m_body->ApplyLinearImpulse(d * (dt * mSpeed));
  }
  if (module)
    module->UnmarkForWrite();
  face(m_body->GetLinearVelocity());
}

// Example: a flight along x gives side = up × forward = (0,1,0) and up = forward × side = (0,0,1),
// which is the identity rotation. A vertical flight makes the first cross product zero, so the y
// axis serves as side.
void VantelHomingMissile::face(const hkvVec3& velocity) {
  hkvVec3 forward = velocity;
  if (!(forward.getLengthSquared() > 1e-12f) || !forward.normalize())
    return; // no flight, no new heading
  // The missile's own forward axis (x) along its flight, its z as close to
  // up as the flight allows.
  hkvVec3 side = hkvVec3(0.0f, 0.0f, 1.0f).cross(forward);
  if (!(side.getLengthSquared() > 1e-12f) || !side.normalize())
    side = hkvVec3(0.0f, 1.0f, 0.0f);
  const hkvVec3 up = forward.cross(side);
  hkvMat3 rotation;
  rotation.setColumn(0, forward);
  rotation.setColumn(1, side);
  rotation.setColumn(2, up);
  // The matrix is turned into Euler angles because that is the form SetOrientation takes here.
  const hkvVec3 euler = rotation.getEulerAngles();
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  m_body->SetOrientation(euler);
  if (module)
    module->UnmarkForWrite();
}
