/*
 * Keeps a fraction along a path in m_position and advances it on each after-physics event by
 * m_speed, a fraction per second derived from metres per second and the path's inverse length.
 * step first handles the end of the path by switching to the next path, wrapping or stopping. It
 * then turns the speed keys, held in metres, into the current speed and passes the new fraction to
 * placeAt. placeAt evaluates the path and either writes a key-frame target into the body's shared
 * target action or sets the entity's position directly. onStart registers for the event, resolves
 * the path and takes the action; onStop and the destructor undo both.
 */
#include "vehicles/VantelPathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokTargetAction.h"

VTYPE_IMPLEMENT(VantelPathFollower, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelPathFollower)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// A step of one sixtieth of a second, used when the entity is placed outside a physics step and
// when no HavokManager reports a step duration.
constexpr float kPlaceStep = 1.0f / 60.0f;
constexpr int kKeyframedQualityType = 9;
} // namespace

void VantelPathFollower::VantelPathFollower_BuildVarList(VisVariableList_cl* vars) {
  using P = VantelPathFollower;
  vars->AddString("mPathToFollowKey", &P::mPathToFollowKey, "", "Der Object Key des Pfades.");
  vars->AddFloat("mSpeedInMeterPerSecond", &P::mSpeedInMeterPerSecond, "15.0",
                 "Mit welcher Geschwindigkeit (in meter/s) soll das Objekt am Pfad entlang fahren?");
  vars->AddBool("mUpdateDirection", &P::mUpdateDirection, "TRUE", "Soll sich das objekt am Pfad orientieren?");
  vars->AddBool("mLoop", &P::mLoop, "TRUE",
                "Wenn das Ende des Pfades erreicht wurde, soll er wieder von vorne anfangen?");
  vars->AddBool("mDebug", &P::mDebug, "FALSE", "Sollen an der Entity Path Debug Informationen angezeigt werden?");
}

// Deregisters before the object goes away so the after-physics event no longer calls into it, then
// gives back the one reference held on the target action.
VantelPathFollower::~VantelPathFollower() {
  deregister();
  releaseAction();
}

BOOL VantelPathFollower::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelPathFollower::SetOwner(VisTypedEngineObject_cl* owner) {
  // changeOwner is handed m_owner, the entity that step and placeAt read, before the base class
  // records the new owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelPathFollower::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Flags go out as 32-bit integers, and the load path reads the same five values in this order
    // after the version byte.
    ar << kArchiveVersion << mPathToFollowKey << static_cast<std::int32_t>(mUpdateDirection)
       << mSpeedInMeterPerSecond << static_cast<std::int32_t>(mLoop) << static_cast<std::int32_t>(mDebug);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelPathFollower", " Komponente"))
    return;
  // Values are read into locals and copied only after a read without error, so a broken archive
  // leaves the members as they were.
  VString key;
  std::int32_t direction = TRUE, loop = TRUE, debug = FALSE;
  float speed = 10.0f;
  ar >> key >> direction >> speed >> loop >> debug;
  if (ar.hasError())
    return;
  mPathToFollowKey = key;
  mUpdateDirection = direction;
  mSpeedInMeterPerSecond = speed;
  mLoop = loop;
  mDebug = debug;
}

float VantelPathFollower::usableLength(VisPath_cl* path) {
  const float length = path ? path->GetLength() : 0.0f;
  // The negated comparison also rejects NaN; a null path is reported with an empty key and counts
  // as length 0.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    Vision::Error.Warning("VantelPathFollower: der Pfad '%s' hat keine Länge und wird nicht benutzt",
                          path ? path->GetObjectKey() : "");
    return 0.0f;
  }
  return length;
}

void VantelPathFollower::takePath(VisPath_cl* path) {
  const float length = usableLength(path);
  if (length == 0.0f)
    return;
  m_path = path;
  // Example: a 200 m path at 15 m/s gives m_inverseLength 0.005 and m_speed 0.075, so the end is
  // reached after about 13.3 s.
  m_inverseLength = 1.0f / length;
  m_speed = mSpeedInMeterPerSecond * m_inverseLength;
}

void VantelPathFollower::setPathPosition(float position) {
  // The fraction is stored unchecked and is placed at once only when a path is set; otherwise step
  // or setPathObject uses it later.
  m_position = position;
  if (m_path)
    placeAt(m_position, kPlaceStep);
}

void VantelPathFollower::setPathObject(VisPath_cl* path) {
  // A null path clears the current one, while a path of length 0 is refused and the current path
  // stays in use.
  if (!path) {
    m_path = nullptr;
    return;
  }
  if (usableLength(path) == 0.0f)
    return;
  takePath(path);
  // The unchanged fraction is placed on the new path, so on a path of another length it lands at a
  // different distance in metres.
  placeAt(m_position, kPlaceStep);
}

void VantelPathFollower::setNextPathObject(VisPath_cl* path) {
  m_nextPath = path;
}

void VantelPathFollower::addKey(float metres, float metresPerSecond) {
  // Keys must rise strictly in metres, and an equal or lower key is refused; this keeps each span
  // between two keys positive.
  if (!m_keys.empty() && !(m_keys.back().metres < metres)) {
    Vision::Error.Warning("VantelPathFollower: Keys müssen immer in aufsteigender Reihenfolge geaddet werden!");
    return;
  }
  m_keys.push_back({metres, metresPerSecond});
  m_currentKey = 0;
  m_nextKey = 1;
}

void VantelPathFollower::clearKeys() {
  m_keys.clear();
  m_currentKey = m_nextKey = 0;
}

void VantelPathFollower::deregister() {
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
}

void VantelPathFollower::releaseAction() {
  if (!m_action)
    return;
  // Other movers on the body may still steer it through the same action.
  m_action->removeReference();
  m_action = nullptr;
}

void VantelPathFollower::onStart() {
  Vantel::registerOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
  // A path set in code takes precedence over the key. An already set path is taken again so the
  // speed follows the current mSpeedInMeterPerSecond.
  if (!m_path && !mPathToFollowKey.IsEmpty()) {
    if (VisPath_cl* found = Vision::Game.SearchPath(mPathToFollowKey))
      takePath(found);
    else
      Vision::Error.Warning("VantelPathFollower: kein Pfad mit dem Key '%s'", mPathToFollowKey.AsChar());
  } else if (m_path) {
    takePath(m_path);
  }
  auto* rb = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  hkpRigidBody* body = rb ? rb->GetHkRigidBody() : nullptr;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (body && module && module->GetPhysicsWorld() && !m_action) {
    module->MarkForWrite();
    // Only a body whose action is newly created is switched to keyframed motion here, so a body
    // another mover already drives keeps its motion setup.
    const bool existed = VantelHavokTargetAction::find(body) != nullptr;
    m_action = VantelHavokTargetAction::findOrCreate(body, module->GetPhysicsWorld());
    if (m_action && !existed) {
      body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                          HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
      body->getCollidableRw()->setQualityType(kKeyframedQualityType);
      body->enableDeactivation(false);
    }
    module->UnmarkForWrite();
    if (m_action) {
      // A mode other than Inactive means another mover already uses this action; it is warned
      // about and then overridden with Keyframe.
      if (m_action->mMode != VantelHavokTargetAction::Inactive)
        Vision::Error.Warning("Es kann auf einer Entity nur EIN VantelEasyTransform mit additive=FALSE oder EIN "
                              "VantelSimpleMovement geben!!");
      m_action->mMode = VantelHavokTargetAction::Keyframe;
    }
  }
}

void VantelPathFollower::onStop() {
  deregister();
  releaseAction();
}

void VantelPathFollower::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelAfterHavokUpdateCallback)
    return;
  // Advances by the last physics step's duration so the movement follows the simulated time.
  step(HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration : kPlaceStep);
}

void VantelPathFollower::step(float dt) {
  if (!m_path || !m_owner)
    return;
  m_position += m_speed * dt;
  // Past the end, a usable next path takes precedence over looping, and looping takes precedence
  // over stopping.
  if (m_position > 1.0f) {
    const float nextLength = m_nextPath ? usableLength(m_nextPath) : 0.0f;
    if (nextLength > 0.0f) {
      const float oldLength = 1.0f / m_inverseLength;
      m_path = m_nextPath; // and it stays the next path too
      // Metres beyond the end carry over. Example: old length 200 m and position 1.01 give 2 m
      // past the end; on a 100 m next path that is 0.02, and m_speed 0.075 becomes 0.15, still 15
      // m/s.
      m_position = (m_position - 1.0f) * oldLength / nextLength;
      m_speed = m_speed * oldLength / nextLength;
      m_inverseLength = 1.0f / nextLength;
    } else if (mLoop) {
      // The overshoot is kept, so 1.02 wraps to 0.02, and the key search starts again from the
      // first pair.
      m_position -= 1.0f;
      if (!m_keys.empty()) {
        m_currentKey = 0;
        m_nextKey = 1;
      }
    } else {
      // Without looping the entity stays at the end and stops receiving steps. The keys are marked
      // as used up so they no longer change the speed.
      m_position = 1.0f;
      deregister();
      m_currentKey = m_nextKey = m_keys.size();
    }
  }
  // Keeps the fraction non-negative, for example when speed keys give a negative speed.
  m_position = std::max(m_position, 0.0f);

  // Key places in metres and key speeds in metres per second both become fractions of the current
  // path when multiplied by m_inverseLength.
  if (m_currentKey < m_keys.size()) {
    if (m_nextKey >= m_keys.size()) {
      m_speed = m_keys[m_currentKey].metresPerSecond * m_inverseLength;
    } else {
      // Moves to the pair whose next key still lies ahead of the position; before the first key,
      // the first key's speed applies.
      while (m_nextKey < m_keys.size() && m_position > m_keys[m_nextKey].metres * m_inverseLength) {
        ++m_currentKey;
        ++m_nextKey;
      }
      const SpeedKey& current = m_keys[m_currentKey];
      const float at = current.metres * m_inverseLength;
      if (m_position > at && m_nextKey < m_keys.size()) {
        const SpeedKey& next = m_keys[m_nextKey];
        const float span = (next.metres - current.metres) * m_inverseLength;
        // Linear blend between two keys. Example: keys at 20 m (10 m/s) and 60 m (30 m/s) on a 200
        // m path at position 0.2 give at 0.1, span 0.2, f 0.5 and 20 m/s, which is 0.1 per second.
        const float f = span > 0.0f ? (m_position - at) / span : 1.0f;
        m_speed = (current.metresPerSecond + (next.metresPerSecond - current.metresPerSecond) * f) * m_inverseLength;
      } else {
        m_speed = current.metresPerSecond * m_inverseLength;
      }
    }
  }

  // Placement uses the fraction reached with the previous speed, and the speed chosen above takes
  // effect in the next step.
  placeAt(m_position, dt);
  if (mDebug)
    DebugManager::printAtWorldPositionWithOffset(m_owner->GetPosition(), 0.0f, 0.0f, "PathPos: %fm (%f)",
                                                 m_position / m_inverseLength, m_position);
}

void VantelPathFollower::placeAt(float u, float dt) {
  if (!m_path || !m_owner)
    return;
  hkvVec3 point, direction;
  // The tangent is evaluated only when the entity turns along the path.
  m_path->EvalPointSmooth(u, point, mUpdateDirection ? &direction : nullptr);
  if (!mUpdateDirection) {
    // Without turning, only the position target is set, and the action's rotation target keeps
    // whatever it held.
    if (m_action) {
      m_action->mTargetPosition = vHavokConversionUtils::VisPosToHkPos(point);
      m_action->mVelocityTargetSet = 1;
      m_action->mKeyframeTargetSet = 1;
    } else {
      m_owner->SetPosition(point);
    }
    return;
  }
  if (!m_action) {
    m_owner->SetPosition(point);
    m_owner->SetDirection(direction);
    return;
  }
  hkvMat3 rotation;
  // The orientation is built from the normalized tangent with world z as up.
  VantelHelper::constructDirectionMatrix(direction.getNormalized(), rotation, hkvVec3(0.0f, 0.0f, 1.0f));
  m_action->mTargetPosition = vHavokConversionUtils::VisPosToHkPos(point);
  m_action->mTargetRotation = vHavokConversionUtils::VisMatToHkQuat(rotation);
  m_action->mVelocityTargetSet = 1;
  m_action->mKeyframeTargetSet = 1;
  // The key frame carries the step length dt it was computed for.
  m_action->mKeyframeTime = dt;
}
