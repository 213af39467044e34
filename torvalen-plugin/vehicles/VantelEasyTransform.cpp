/*
 * Plays key-framed position and rotation tracks on an entity after every physics update. Keys go
 * into two EasyTransformTrack instances, whose advance moves a play head and picks four
 * neighbouring keys plus a fraction u. positionValue and rotationValue turn these into a pose, and
 * step places that pose relative to the parent. onStart must run before playback: it finds or
 * creates the body's shared target action, captures the pose relative to the parent and copies the
 * repeat mode into the tracks. play registers for an after-Havok callback, whose handler calls
 * step with the last physics step's duration.
 */
#include "vehicles/VantelEasyTransform.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/math/hkvEulerUtil.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokTargetAction.h"

VTYPE_IMPLEMENT(VantelEasyTransform, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelEasyTransform)

namespace {
// Saved ahead of the fields. On load, Serialize stops reading when readVersion rejects the stored
// value.
constexpr std::uint8_t kArchiveVersion = 1;
// Pi over 180: 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;
// Quality type set on the collidable together with the keyframed motion type in onStart.
constexpr int kKeyframedQualityType = 9;
// Warning text that onStart shows when a base (non-additive) mover finds the shared target action
// already in use.
constexpr const char* kOneBaseMover =
    "Es kann auf einer Entity nur EIN VantelEasyTransform mit additive=FALSE oder EIN VantelSimpleMovement geben!!";
} // namespace

// --- track -----------------------------------------------------------------------------

template <class Value> bool EasyTransformTrack<Value>::add(float keyTime, const Value& value) {
  // Key times must strictly increase. With keys at 0 and 2, a key at 2 or 1.5 is refused, while a
  // key at 3 is appended and makes duration 3. Every accepted key also restarts the play head.
  if (!keys.empty() && !(keyTime > keys.back().time))
    return false;
  keys.push_back({keyTime, value});
  duration = keyTime;
  time = 0.0f;
  restart();
  return true;
}

// Puts the window on the first segment. With three or more keys: previous = current = 0, next = 1,
// afterNext = 2. With two keys afterNext repeats next, and with one or none all four indices are
// 0. time and u go to 0, but direction and repeatMode keep their values.
template <class Value> void EasyTransformTrack<Value>::restart() {
  const int n = static_cast<int>(keys.size());
  time = 0.0f;
  previous = current = 0;
  next = n > 1 ? 1 : 0;
  afterNext = n > 2 ? 2 : next;
  u = 0.0f;
}

// Moves the play head by direction*dt*speed and handles overshoot past either end by repeat mode.
// Otherwise it shifts the key window by at most one key, then derives u. With fewer than two keys
// nothing moves and u keeps its value.
template <class Value> void EasyTransformTrack<Value>::advance(float dt) {
  const int n = static_cast<int>(keys.size());
  if (n < 2)
    return;
  const int last = n - 1;
  const float T = duration;
  time += direction * dt * speed;
  // Past the end. Example with duration 2, time 1.9 and dt 0.3, giving time 2.2: Loop wraps to 0.2
  // on segment 0 to 1. Bounce reflects to 1.8 and turns backwards on segment last to last-1.
  // OneTime clamps to 2 and parks every index on the last key.
  if (time > T) {
    if (repeatMode == EasyTransformRepeat::Loop) {
      time -= T;
      previous = last;
      current = 0;
      next = 1;
      afterNext = n > 2 ? 2 : 1;
    } else if (repeatMode == EasyTransformRepeat::Bounce) {
      time = T - (time - T);
      previous = last - 1;
      current = last;
      next = last - 1;
      direction = -1.0f;
      afterNext = n > 2 ? last - 2 : 1;
    } else {
      time = T;
      previous = current = next = afterNext = last;
    }
  } else if (time < 0.0f) {
    // Before the start, which is reached only while moving backwards. Loop wraps time by adding
    // duration and continues down the last segment. Bounce mirrors time to -time and turns
    // forwards on segment 0 to 1. OneTime clamps to 0 on key 0.
    if (repeatMode == EasyTransformRepeat::Loop) {
      previous = 0;
      time += T;
      current = last;
      next = last - 1;
      afterNext = n > 2 ? last - 2 : 1;
    } else if (repeatMode == EasyTransformRepeat::Bounce) {
      previous = next = 1;
      time = -time;
      current = 0;
      direction = 1.0f;
      afterNext = n > 2 ? 2 : 0;
    } else {
      time = 0.0f;
      previous = current = next = afterNext = 0;
    }
  } else if (direction > 0.0f) {
    // Forward within range: once time reaches the next key's time, the window shifts by one. At
    // the last key, Loop aims next at key 0 and Bounce turns around. The next > current test keeps
    // a Loop window whose next has wrapped to 0 from shifting again before time itself wraps.
    if (next > current && time >= keys[static_cast<std::size_t>(next)].time) {
      previous = current;
      current = next;
      if (current < last) {
        next = current + 1;
      } else if (repeatMode == EasyTransformRepeat::Loop) {
        next = 0;
      } else if (repeatMode == EasyTransformRepeat::Bounce) {
        next = current - 1;
        direction = -1.0f;
      }
      // afterNext is the key after next in the travel direction, and only the Hermite position
      // uses it. At the ends it wraps to 0 for Loop and reflects for Bounce. Under OneTime it
      // keeps its old value.
      if (next + 1 <= last && direction > 0.0f)
        afterNext = next + 1;
      else if (repeatMode == EasyTransformRepeat::Loop)
        afterNext = 0;
      else if (repeatMode == EasyTransformRepeat::Bounce)
        afterNext = std::max(next - 1, 0);
    }
  } else {
    // Backward within range, mirroring the forward case: the window shifts down once time falls to
    // the next key's time. At key 0, Loop aims next at the last key while Bounce turns forwards
    // again.
    if (next < current && time <= keys[static_cast<std::size_t>(next)].time) {
      previous = current;
      current = next;
      if (current > 0) {
        next = current - 1;
      } else if (repeatMode == EasyTransformRepeat::Loop) {
        next = last;
      } else if (repeatMode == EasyTransformRepeat::Bounce) {
        next = 1;
        direction = 1.0f;
      }
      if (next == 0)
        afterNext = repeatMode == EasyTransformRepeat::Loop ? last
                    : repeatMode == EasyTransformRepeat::Bounce ? 1
                                                                : afterNext;
      else if (direction < 0.0f)
        afterNext = next - 1;
      else
        afterNext = std::min(next + 1, last);
    }
  }
  // Reached when OneTime has parked the window on one end key. u = 1 then gives that key's value
  // on the linear, Hermite and slerp paths alike.
  if (current == next) {
    u = 1.0f;
    return;
  }
  const float tc = keys[static_cast<std::size_t>(current)].time;
  const float tn = keys[static_cast<std::size_t>(next)].time;
  // At the wrap of a loop the next key lies behind: stay on the current one
  // until the play head wraps too.
  float value = 0.0f;
  // Example with keys at 1 and 3 and time 2.5: going forwards, u = (2.5 - 1) / (3 - 1) = 0.75.
  // Going backwards from key 3 toward key 1, the same time gives (3 - 2.5) / 2 = 0.25.
  if (direction > 0.0f && tn > tc)
    value = (time - tc) / (tn - tc);
  else if (direction < 0.0f && tn < tc)
    value = (tc - time) / (tc - tn);
  u = std::clamp(value, 0.0f, 1.0f);
}

// Explicit instantiations for the two value types the component uses, since the track's member
// functions are defined only in this file.
template struct EasyTransformTrack<hkvVec3>;
template struct EasyTransformTrack<hkvQuat>;

// --- component -----------------------------------------------------------------------

void VantelEasyTransform::VantelEasyTransform_BuildVarList(VisVariableList_cl* vars) {
  using E = VantelEasyTransform;
  // Registers the editor variables with their defaults and help texts. The repeat mode choices are
  // listed in the order of EasyTransformRepeat's values 0, 1 and 2.
  vars->AddBool("mAdditiveTransformation", &E::mAdditiveTransformation, "FALSE",
                "Sollen die Keys additiv draufgerechnet werden? (wenn es mehrere EasyTransforms auf einem Objekt "
                "gibt, sollte nur eines davon hier FALSE stehen haben)");
  vars->AddBool("mDisregardParentRotation", &E::mDisregardParentRotation, "FALSE",
                "Nur wenn die Entity auch ein Parent hat: Soll nur die Position des Parents mit einberechnet "
                "werden? (seine Rotation ist bei TRUE also egal)");
  vars->AddBool("mUseInterpolation", &E::mUseInterpolation, "TRUE",
                "Soll zwischen den Keys interpoliert werden (Hermite interpolation)?");
  vars->AddFloat("mInterpolationTension", &E::mInterpolationTension, "0.0",
                 "Nur bei UseInterpolation=TRUE: (-1 bis 1) Bei -1 ist die Bewegung zwischen den Keys weich. Bei "
                 "1 ist sie hart.");
  vars->AddFloat("mInterpolationBias", &E::mInterpolationBias, "0.0",
                 "Nur bei UseInterpolation=TRUE: (-1 bis 1) 0 is even, positive is towards first segment, "
                 "negative towards the other");
  vars->AddEnum("mRepeatMode", &E::mRepeatMode, "OneTime/Loop/Bounce", "OneTime",
                "Was soll beim erreichen des letzten Keys passieren?");
  vars->AddBool("mSetRigidbodyKeyframed", &E::mSetRigidbodyKeyframed, "TRUE",
                "Soll der rigidbody bei der initialisierung auf Keyframed gestellt werden?");
}

// Deregisters from both callbacks, because which one play used depends on mAdditiveTransformation
// at that time. It then drops the target action reference; releaseAction tolerates an earlier
// onStop.
VantelEasyTransform::~VantelEasyTransform() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  Vantel::VantelAfterHavokUpdateCallback2.DeregisterCallback(this);
  releaseAction();
}

// The tangents m0 and m1 blend the incoming and outgoing differences, weighted by bias and scaled
// by (1 - tension) / 2. The cubic Hermite basis then mixes y1, y2 and both tangents. Example with
// y = 0, 0, 1, 1 at u = 0.5, tension 0 and bias 0: m0 = m1 = 0.5, and the result is 0.0625 -
// 0.0625 + 0.5 = 0.5. Tension 1 zeroes both tangents, leaving a plain ease from y1 to y2.
float VantelEasyTransform::hermite(float y0, float y1, float y2, float y3, float u, float tension, float bias) {
  const float t = (1.0f - tension) * 0.5f;
  const float m0 = (y1 - y0) * (1.0f + bias) * t + (y2 - y1) * (1.0f - bias) * t;
  const float m1 = (y2 - y1) * (1.0f + bias) * t + (y3 - y2) * (1.0f - bias) * t;
  const float u2 = u * u, u3 = u2 * u;
  return (2.0f * u3 - 3.0f * u2 + 1.0f) * y1 + (u3 - 2.0f * u2 + u) * m0 + (u3 - u2) * m1 +
         (3.0f * u2 - 2.0f * u3) * y2;
}

// Only VantelBaseEntity owners pass, because m_owner is held as a VantelBaseEntity pointer and
// onStart reads its components and parent.
BOOL VantelEasyTransform::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!object || !object->IsOfType(VantelBaseEntity::GetClassTypeId())) {
    error = "VantelEasyTransform can only be attached to VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

// Hands m_owner and the new owner to the framework's changeOwner first, then lets the engine base
// record the owner.
void VantelEasyTransform::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

// Only the editor variables are written: a version byte, then the seven values with BOOLs as
// 32-bit integers, in the same order load reads them. Keys added in code are not saved. A load
// that hits an archive error or a rejected version returns early and keeps the current values.
void VantelEasyTransform::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mUseInterpolation)
       << static_cast<std::int32_t>(mAdditiveTransformation) << static_cast<std::int32_t>(mDisregardParentRotation)
       << mInterpolationTension << mInterpolationBias << mRepeatMode
       << static_cast<std::int32_t>(mSetRigidbodyKeyframed);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelEasyTransform", " Komponente"))
    return;
  std::int32_t interpolate = 0, additive = 0, disregard = 0, repeat = 0, keyframed = 1;
  float tension = 0.0f, bias = 0.0f;
  ar >> interpolate >> additive >> disregard >> tension >> bias >> repeat >> keyframed;
  if (ar.hasError())
    return;
  mUseInterpolation = interpolate;
  mAdditiveTransformation = additive;
  mDisregardParentRotation = disregard;
  mInterpolationTension = tension;
  mInterpolationBias = bias;
  // A stored repeat value outside 0 to 2 falls back to OneTime.
  mRepeatMode = repeat >= 0 && repeat <= 2 ? repeat : EasyTransformRepeat::OneTime;
  mSetRigidbodyKeyframed = keyframed;
}

// A key the track refuses for its time order is dropped without any notice.
void VantelEasyTransform::addPositionKey(float time, const hkvVec3& position) {
  m_positions.add(time, position);
}

// Converts degrees to radians and passes the z, y and x components to the quaternion conversion in
// that order.
void VantelEasyTransform::addRotationKey(float time, const hkvVec3& eulerDegrees) {
  const hkvVec3 r = eulerDegrees * kDegreesToRadians;
  m_rotations.add(time, hkvEulerUtil::ConvertEulerToQuaternion_Rad(r.z, r.y, r.x));
}

// Registers only on the first play: additive transforms use callback 2 and the base mover uses
// callback 1. Every call, playing or not, restarts both tracks from time 0.
void VantelEasyTransform::play() {
  if (!m_playing) {
    if (mAdditiveTransformation)
      Vantel::VantelAfterHavokUpdateCallback2.RegisterCallback(this);
    else
      Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
  }
  m_playing = true;
  m_positions.restart();
  m_rotations.restart();
}

// Deregisters from both callbacks, whichever one play chose. The tracks keep their position, but
// the next play restarts them anyway.
void VantelEasyTransform::stop() {
  if (!m_playing)
    return;
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  Vantel::VantelAfterHavokUpdateCallback2.DeregisterCallback(this);
  m_playing = false;
}

void VantelEasyTransform::setUseInterpolation(bool use, float tension, float bias) {
  if (m_playing) {
    Vision::Error.Warning("VantelEasyTransform::setUseInterpolation kann nicht aufgerufen werden während "
                          "abgespielt wird!");
    return;
  }
  mUseInterpolation = use ? TRUE : FALSE;
  mInterpolationTension = tension;
  mInterpolationBias = bias;
}

void VantelEasyTransform::setRepeatMode(int mode) {
  if (mode < EasyTransformRepeat::OneTime || mode > EasyTransformRepeat::Bounce) {
    Vision::Error.Warning("VantelEasyTransform::setRepeatMode: %d is no repeat mode (0 OneTime, 1 Loop, 2 Bounce)",
                          mode);
    return;
  }
  m_positions.repeatMode = mode;
  m_rotations.repeatMode = mode;
}

// The null check makes a second call harmless, as happens when onStop runs before the destructor.
void VantelEasyTransform::releaseAction() {
  if (!m_action)
    return;
  m_action->removeReference();
  m_action = nullptr;
}

void VantelEasyTransform::onStart() {
  auto* rb = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  hkpRigidBody* body = rb ? rb->GetHkRigidBody() : nullptr;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  // The !m_action test stops a repeated onStart from taking a second reference. Several easy
  // transforms can share one body's action. Only the one that finds no action beforehand turns off
  // the body's deactivation and, when mSetRigidbodyKeyframed is set, switches the body to
  // keyframed. World writes stay between MarkForWrite and UnmarkForWrite.
  if (body && module && module->GetPhysicsWorld() && !m_action) {
    module->MarkForWrite();
    const bool existed = VantelHavokTargetAction::find(body) != nullptr;
    m_action = VantelHavokTargetAction::findOrCreate(body, module->GetPhysicsWorld());
    if (m_action && !existed) {
      if (mSetRigidbodyKeyframed) {
        body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                            HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
        body->getCollidableRw()->setQualityType(kKeyframedQualityType);
      }
      body->enableDeactivation(false);
    }
    module->UnmarkForWrite();
  }
  // The base mover switches the shared action to Keyframe mode. A mode other than Inactive means
  // another base mover got there first; that case is warned about and then overridden.
  if (m_action && !mAdditiveTransformation) {
    if (m_action->mMode != VantelHavokTargetAction::Inactive)
      Vision::Error.Warning(kOneBaseMover);
    m_action->mMode = VantelHavokTargetAction::Keyframe;
  }
  // Copies the editor mode into both tracks, replacing any mode set earlier through setRepeatMode.
  m_positions.repeatMode = mRepeatMode;
  m_rotations.repeatMode = mRepeatMode;
  // With a parent, the local offset and the rotation relative to the parent (conjugated parent
  // rotation times own rotation) are captured once here. step uses them only while a parent
  // exists.
  if (m_owner && m_owner->GetParent()) {
    VisObject3D_cl* parent = m_owner->GetParent();
    m_baseLocalPosition = m_owner->GetLocalPosition();
    hkvQuat parentRotation, ownRotation;
    parentRotation.setFromMat3(parent->GetRotationMatrix());
    ownRotation.setFromMat3(m_owner->GetRotationMatrix());
    m_relativeRotation = (parentRotation.getConjugated() * ownRotation).getAsMat3();
  }
  // Playback starts here only if setPlayOnInit(true) was called before onStart.
  if (m_playOnInit)
    play();
}

void VantelEasyTransform::onStop() {
  stop();
  releaseAction();
}

// Ignores any other sender. dt is the physics manager's last step duration, or 1/60 s without a
// manager, so playback follows physics time rather than frame time.
void VantelEasyTransform::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || (data->m_pSender != &Vantel::VantelAfterHavokUpdateCallback &&
                data->m_pSender != &Vantel::VantelAfterHavokUpdateCallback2))
    return;
  const float dt = HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration : 1.0f / 60.0f;
  step(dt);
}

hkvVec3 VantelEasyTransform::positionValue() const {
  const EasyTransformTrack<hkvVec3>& t = m_positions;
  if (t.keys.empty())
    return hkvVec3();
  const hkvVec3& c = t.at(t.current);
  const hkvVec3& n = t.at(t.next);
  // Linear mode blends current to next by u. Hermite mode runs each axis through hermite with
  // previous and afterNext as outer points, so the curve still passes through every key.
  if (!mUseInterpolation)
    return c + (n - c) * t.u;
  const hkvVec3& p = t.at(t.previous);
  const hkvVec3& a = t.at(t.afterNext);
  const float tau = mInterpolationTension, beta = mInterpolationBias;
  return hkvVec3(hermite(p.x, c.x, n.x, a.x, t.u, tau, beta), hermite(p.y, c.y, n.y, a.y, t.u, tau, beta),
                 hermite(p.z, c.z, n.z, a.z, t.u, tau, beta));
}

hkvQuat VantelEasyTransform::rotationValue() const {
  const EasyTransformTrack<hkvQuat>& t = m_rotations;
  if (t.keys.empty())
    return hkvQuat();
  // Rotation always slerps between current and next. With interpolation on, u is eased first:
  // hermite(1, 0, 1, 0) at bias 0 is 3u² - 2u³ whatever the tension, so u = 0.25 gives 0.15625. A
  // non-zero bias adds tangents of -2·bias·t and +2·bias·t, and the clamp keeps the slerp factor
  // within 0 to 1.
  float f = t.u;
  if (mUseInterpolation)
    f = std::clamp(hermite(1.0f, 0.0f, 1.0f, 0.0f, t.u, mInterpolationTension, mInterpolationBias), 0.0f, 1.0f);
  hkvQuat q;
  q.setSlerp(t.at(t.current), t.at(t.next), f);
  return q;
}

void VantelEasyTransform::step(float dt) {
  if (!m_owner)
    return;
  m_positions.advance(dt);
  m_rotations.advance(dt);
  hkvVec3 P = positionValue();
  const hkvQuat Q = rotationValue();
  const hkvMat3 M = Q.getAsMat3();
  VisObject3D_cl* parent = m_owner->GetParent();

  // Additive: the offset P is turned into the parent's frame unless mDisregardParentRotation is
  // set. It is then added to the action's step offset along with the rotation. Without an action,
  // the entity is moved by P and rotated by M directly.
  if (mAdditiveTransformation) {
    if (!mDisregardParentRotation && parent)
      P = parent->GetRotationMatrix() * P;
    if (m_action) {
      m_action->mStepOffset += vHavokConversionUtils::VisPosToHkPos(P);
      m_action->mVelocityTargetSet = 1;
      m_action->mKeyframeTargetSet = 1;
      m_action->rotateBy(vHavokConversionUtils::VisQuatToHkQuat(Q));
      m_action->mKeyframeTime = dt;
    } else {
      m_owner->SetPosition(m_owner->GetPosition() + P);
      m_owner->SetRotationMatrix(m_owner->GetRotationMatrix() * M);
    }
  } else {
    hkvVec3 position;
    hkvMat3 rotation;
    // Base pose, three cases. Example: parent at (10, 0, 0) without rotation, captured local
    // offset (0, 1, 0), identity relative rotation and P = (0, 0, 2) give (10, 1, 2) in both
    // parent cases. When the parent turns, disregarding its rotation keeps the offset unrotated.
    // Without a parent the keys are world values.
    if (parent && mDisregardParentRotation) {
      position = parent->GetPosition() + m_baseLocalPosition + m_relativeRotation * P;
      rotation = M * m_relativeRotation;
    } else if (parent) {
      position = parent->GetPosition() + parent->GetRotationMatrix() * (m_baseLocalPosition + P);
      rotation = parent->GetRotationMatrix() * M * m_relativeRotation;
    } else {
      position = P;
      rotation = M;
    }
    // With an action, the pose becomes its keyframe target with dt as keyframe time. Otherwise the
    // entity is placed directly.
    if (m_action) {
      m_action->mTargetPosition = vHavokConversionUtils::VisPosToHkPos(position);
      m_action->mTargetRotation = vHavokConversionUtils::VisMatToHkQuat(rotation);
      m_action->mVelocityTargetSet = 1;
      m_action->mKeyframeTargetSet = 1;
      m_action->mKeyframeTime = dt;
    } else {
      m_owner->SetPosition(position);
      m_owner->SetRotationMatrix(rotation);
    }
  }

  // Fires once per component, when both tracks report finished. An empty track counts as finished
  // because its time and duration are both 0. Loop and Bounce tracks report finished only when
  // time lands exactly on the duration.
  if (!m_finished && m_positions.finished() && m_rotations.finished()) {
    m_finished = true;
    if (IVScriptManager* scripts = Vision::GetScriptManager()) {
      if (IVScriptInstance* script = scripts->GetScriptInstance(m_owner))
        script->CallFunction("OnEasyTransformFinished", "*");
    }
  }
}
