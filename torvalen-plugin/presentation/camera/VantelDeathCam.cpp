/*
 * Runs the death-camera ride for one side of a buggy. attachToCompound subscribes to the
 * compound's on-die caller and finds the player property. onDie decides whether this side plays
 * and sets the DeathCamPlaying state. After that, each Vantel::VantelCallback3 callback runs step.
 * It waits out the delay and for the wreck to slow down, then detaches the owner once, aims it at
 * the wreck, activates a camera and moves along m_rideVector. After the ride and the menu delay,
 * finish sets PlayerDead. A hidden or still-moving wreck calls finish early.
 */
#include "presentation/camera/VantelDeathCam.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisEntityCollection_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelStateMachine.h"
#include "physics/binding/VisCollisionToolkit_cl.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelDeathCam, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDeathCam)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// onDie returns at once for this die type, so no ride plays for it.
constexpr int kDieTypeDeathByZ = 4;

void setGlobalState(VantelStates::Enum state) {
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->setState(state);
}

// Walks the parent chain upwards. An object hangs on root when it is root itself or any ancestor
// is.
bool hangsOn(const VisObject3D_cl* object, const VisObject3D_cl* root) {
  for (; object; object = object->GetParent())
    if (object == root)
      return true;
  return false;
}

// Whether the wreck can be seen from `from`: nothing of the level geometry
// and no entity lies on the line to it. The wreck itself and everything that
// hangs on it (its wheels and guns, the camera's own place) do not count:
// the line ends inside the wreck's box.
bool wreckInSight(const hkvVec3& from, const VisObject3D_cl& wreck) {
  const hkvVec3 to = wreck.GetPosition();
  // Level geometry is tested first, so the entity list is built only when that test passes.
  if (!Vision::CollisionToolkit.TraceLine(from, to, VisCollisionToolkit_cl::TRACE_STATIC_GEOMETRY))
    return false;
  VisEntityCollection_cl others;
  // Every entity except the wreck and its descendants goes into the collection. This also leaves
  // out the owner, which is still attached to the buggy when this runs.
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    if (entity && !hangsOn(entity, &wreck))
      others.AppendEntry(entity);
  }
  return Vision::CollisionToolkit.TraceLineEntities(from, to, others);
}
} // namespace

void VantelDeathCam::VantelDeathCam_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelDeathCam;
  vars->AddEnum("mSide", &C::mSide, "Links/Rechts", "Links",
                "Auf welcher Seite des Buggys befindet sich die DeathCam?");
  vars->AddFloat("mWaitUntilDeathCam", &C::mWaitUntilDeathCam, "2.0",
                 "Wie lang in Sekunden soll es nach dem Tod dauern, bis die DeathCam startet?");
  vars->AddFloat("mMaxDistance", &C::mMaxDistance, "0.5",
                 "Wie weit (in Prozent) soll die DeathCam ranfahren?");
  vars->AddFloat("mTime", &C::mTime, "3.0", "Wie lang in Sekunden soll die Kamerafahrt dauern?");
  vars->AddFloat("mTimeUntilMenu", &C::mTimeUntilMenu, "3.0",
                 "Wie lang in Sekunden soll es nach der Kamerafahrt dauern, bis das Menü erscheint?");
}

VantelDeathCam::~VantelDeathCam() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
  // Also leaves the on-die caller's listener list, so the destroyed component is not called back.
  if (m_onDieCaller)
    m_onDieCaller->listeners.Remove(this);
}

BOOL VantelDeathCam::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelDeathCam::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDeathCam::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // This order (version, side, distance, time, menu time, wait) matches the reads below.
    ar << kArchiveVersion << mSide << mMaxDistance << mTime << mTimeUntilMenu << mWaitUntilDeathCam;
    return;
  }
  // The values come before the version is looked at.
  std::uint8_t version = 0;
  std::int32_t side = Left;
  float maxDistance = 0.0f, time = 0.0f, untilMenu = 0.0f, wait = 0.0f;
  ar >> version >> side >> maxDistance >> time >> untilMenu >> wait;
  if (ar.hasError())
    return;
  if (version != kArchiveVersion) {
    Vision::Error.FatalError(
        "Fehler beim laden eines VantelDeathCam! Der Export wurde mit einer alten Version "
        "gemacht, es muss neu exportiert werden!");
    ar.fail("VantelDeathCam: version %u instead of %u", version, kArchiveVersion);
    return;
  }
  // Any stored side other than Right loads as Left.
  mSide = side == Right ? Right : Left;
  mMaxDistance = maxDistance;
  mTime = time;
  mTimeUntilMenu = untilMenu;
  mWaitUntilDeathCam = wait;
}

void VantelDeathCam::attachToCompound(VantelCompoundInterface* compound) {
  m_onDieCaller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
  if (m_onDieCaller)
    m_onDieCaller->listeners.AppendOnce(this);
  m_player = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
}

void VantelDeathCam::detachFromCompound(VantelCompoundInterface*) {
  if (m_onDieCaller)
    m_onDieCaller->listeners.Remove(this);
  m_onDieCaller = nullptr;
  m_player = nullptr;
}

void VantelDeathCam::onStart() {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  m_playing = false;
  m_closeUp = true;
  m_ride.setTime(mTime);
  m_ride.target = 1.0f;
  // step keeps the ride going while direction is non-zero, so setting it to 1 here arms the ride.
  m_ride.direction = 1.0f;
  m_ride.mode = VantelBlenderMode::Stop;
  if (m_owner && !m_camera)
    m_camera = m_owner->Components().GetComponentOfType<VantelCamera>();
  VisObject3D_cl* parent = m_owner ? m_owner->GetParent() : nullptr;
  // The rigid body is taken from the buggy (the owner's parent), whose velocity step tests for
  // rest.
  m_rigidBody = parent ? parent->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
}

void VantelDeathCam::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
  m_playing = false;
  m_rigidBody = nullptr;
}

void VantelDeathCam::onDie(int dieType, int) {
  if (dieType == kDieTypeDeathByZ)
    return;
  // In a two-player game the ride waits until both players are out.
  VantelStateMachine* states = VantelStateMachine::sGlobalManager;
  if (states && states->isStateSet(VantelStates::Multiplayer)) {
    // Players are numbered 0 and 1, so the other is 1 - me; for me 1 that is 0. If that player is
    // alive, or there is no player manager, this death plays nothing.
    const int me = m_player ? int(m_player->playerNumber) : 0;
    const auto other = static_cast<PlayerNumber::Enum>(1 - me);
    VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
    if (!players || !players->getPlayerLevelState(other).isDead)
      return;
  }
  VisObject3D_cl* buggy = m_owner ? m_owner->GetParent() : nullptr;
  if (!buggy)
    return;
  // The inner side of the track: the camera on the side away from the
  // nearer edge, swapped when the buggy faces against the track.
  SectorInterpolationParams where;
  const hkvVec3 position = buggy->GetPosition();
  VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager;
  if (sectors)
    where = sectors->getSectorInterpolationFromWorldPosExact(position.getAsVec2());
  // Lateral below 0.5 plays the Right camera, and 0.5 or above plays Left. Without a sector map,
  // where keeps its default-constructed values.
  bool playing = (where.lateral < 0.5f && mSide == Right) || (where.lateral >= 0.5f && mSide == Left);
  if (sectors && where.progress != -1.0f) {
    hkvVec3 at, direction(0.0f, 0.0f, 0.0f);
    sectors->getWorldPosAndDirection(where.progress, where.lateral, at, direction);
    // Column 1 of the buggy's rotation is compared with the track direction. A negative dot
    // product means the buggy faces backwards, which swaps the sides.
    if (buggy->GetRotationMatrix().getColumn(1).dot(direction) < 0.0f)
      playing = !playing;
  }
  // Each side's component sets DeathCamPlaying, but only the one with m_playing true does anything
  // in step.
  m_playing = playing;
  setGlobalState(VantelStates::DeathCamPlaying);
}

void VantelDeathCam::finish() {
  m_playing = false;
  setGlobalState(VantelStates::PlayerDead);
}

void VantelDeathCam::step(float dt) {
  if (!m_playing)
    return;
  mWaitUntilDeathCam -= dt;
  if (mWaitUntilDeathCam > 0.0f)
    return;
  if (!m_rigidBody)
    return;
  // While the speed is above 1, the fallback counts down instead. Once kFallbackTime (3 s) of such
  // frames has run out, finish ends without a ride.
  if (m_rigidBody->GetLinearVelocity().getLength() > 1.0f) {
    m_fallback -= dt;
    if (m_fallback < 0.0f)
      finish();
    return;
  }
  VisObject3D_cl* buggy = m_owner ? m_owner->GetParent() : nullptr;
  if (buggy && !m_detached) {
    m_start = m_owner->GetPosition();
    // The start height is the buggy's height plus the owner's local height; a buggy at z 10 with
    // local z 2 gives 12.
    m_start.z = buggy->GetPosition().z + m_owner->GetLocalPosition().z;
    const hkvVec3 wreck = buggy->GetPosition();
    m_rideVector = wreck - m_start;
    // Sight is tested from the start before detaching, so a hidden wreck leaves the owner on the
    // buggy.
    if (!wreckInSight(m_start, *buggy)) {
      finish();
      return;
    }
    // The owner looks along the full vector to the wreck. Only then is the vector scaled by
    // mMaxDistance; 0.5 of a 10 m line leaves a 5 m ride.
    m_owner->SetDirection(m_rideVector);
    m_rideVector *= mMaxDistance;
    // m_detached makes this setup run only once per component.
    m_owner->DetachFromParent();
    m_detached = true;
    if (m_closeUp) {
      if (!m_camera) {
        m_camera = new VantelCamera();
        // If the owner rejects the new component, m_camera is cleared and no camera is activated.
        if (!m_owner->AddComponent(m_camera))
          m_camera = nullptr;
      }
      if (m_camera)
        m_camera->activate();
    }
  }
  if (m_ride.direction != 0.0f) {
    m_ride.update(dt);
    if (m_closeUp && m_owner)
      m_owner->SetPosition(m_start + m_rideVector * m_ride.getFactorCubic(1.0f, 0.0f));
    return;
  }
  // Once the ride has ended (direction 0), the menu delay counts down, then finish switches to
  // PlayerDead.
  mTimeUntilMenu -= dt;
  if (mTimeUntilMenu <= 0.0f)
    finish();
}

void VantelDeathCam::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback3)
    return;
  IVTimer* timer = Vision::GetTimer();
  // Without a timer, dt is 0, so no countdown advances.
  step(timer ? timer->GetTimeDifference() : 0.0f);
}
