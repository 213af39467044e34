/*
 * Runs the shared steering controller inside the physics step. applyAction picks keyframing or
 * velocity control from mMode, then clears the one-step extras (mStepOffset, mStepRotation) and
 * the velocity flag, so the movers must set them again before each step. find looks the action up
 * by name among the body's actions. findOrCreate reuses that action or adds a new one to the
 * world, and the caller gets a reference either way.
 */
#include "vehicles/VantelHavokTargetAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Vision.h"
#include "physics/kit/hkpKeyFrameUtility.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"

VantelHavokTargetAction::VantelHavokTargetAction(hkpEntity* body) : hkpUnaryAction(body) {
  setName(ActionName);
}

VantelHavokTargetAction* VantelHavokTargetAction::find(const hkpRigidBody* body) {
  if (!body)
    return nullptr;
  for (int i = 0; i < body->getNumActions(); ++i) {
    hkpAction* action = body->getAction(i);
    // The name is tested first; dynamic_cast then yields null if an action with this name has
    // another type.
    if (action && std::strcmp(action->getName(), ActionName) == 0)
      return dynamic_cast<VantelHavokTargetAction*>(action);
  }
  return nullptr;
}

VantelHavokTargetAction* VantelHavokTargetAction::findOrCreate(hkpRigidBody* body, hkpWorld* world) {
  if (!body || !world)
    return nullptr;
  if (VantelHavokTargetAction* existing = find(body)) {
    // A found action gains a reference here, so every caller owns one reference to release,
    // whether or not it created the action.
    existing->addReference();
    return existing;
  }
  // The creator's reference becomes the caller's; the world adds its own.
  auto* action = new VantelHavokTargetAction(body);
  world->addAction(action);
  return action;
}

void VantelHavokTargetAction::rotateBy(const hkQuaternion& q) {
  mStepRotation = mStepRotation * q;
  mVelocityTargetSet = 1;
  mKeyframeTargetSet = 1;
}

hkpAction* VantelHavokTargetAction::clone(const std::vector<hkpEntity*>&) const {
  Vision::Error.Warning("Cloning not implemented");
  return nullptr;
}

void VantelHavokTargetAction::applyAction(const hkStepInfo& stepInfo) {
  if (m_entity) {
    if (mMode == VelocityControl)
      applyVelocityControl(stepInfo.m_deltaTime);
    else if (mMode == Keyframe)
      applyKeyframe(stepInfo);
  }
  // The reset also runs without an entity or in mode 2, so offsets and rotations set while
  // inactive do not pile up into a later step.
  mStepRotation.setIdentity();
  mStepOffset.setZero();
  mVelocityTargetSet = 0;
}

void VantelHavokTargetAction::applyVelocityControl(float dt) {
  hkpRigidBody* body = m_entity;
  if (mVelocityTargetSet) {
    // Example: a target of 10 m/s along x and a body at 4 m/s give d = 6 m/s, and f = clamp(6 /
    // 5.556) = 1, so the force is 40000 along x. An error of 2 m/s gives f = 0.36 and a force of
    // 14400.
    hkVector4 d = mTargetVelocity + mStepOffset - body->getLinearVelocity();
    d.w = 0.0f;
    const float length = d.length3();
    if (length > MinVelocityError && std::isfinite(length)) {
      const float f = mFullForceSpeedDifference == 0.0f
                          ? 1.0f
                          : std::clamp(length / mFullForceSpeedDifference, 0.0f, 1.0f);
      mForce = d * (mMaxForce * f / length);
    } else {
      mForce.setZero();
    }
  }
  body->activate();
  body->applyForce(dt, mForce);

  const hkQuaternion target = mTargetRotation * mStepRotation;
  const hkQuaternion error = target * body->getRotation().getConjugate();
  const float absW = std::fabs(error.w);
  // The error angle is 2·acos|w|. A |w| of 1 or more, or NaN, counts as no error, which keeps acos
  // in its domain. Example: an error of 90 degrees about z gives angle π/2 and g = 1, so the body
  // turns at 0.5 rad/s about z.
  const float angle = absW >= 1.0f || !std::isfinite(absW) ? 0.0f : 2.0f * std::acos(absW);
  if (angle > MinRotationError) {
    const float g = mFullTurnAngle == 0.0f ? 1.0f : std::clamp(angle / mFullTurnAngle, 0.0f, 1.0f);
    hkVector4 axis(error.x, error.y, error.z);
    if (!axis.normalize3())
      axis.setZero();
    // q and -q are the same rotation; flipping the axis when w is negative turns the body the
    // short way round.
    if (error.w < 0.0f)
      axis = -axis;
    body->activate();
    body->setAngularVelocity(axis * (mMaxAngularSpeed * g));
  }
}

void VantelHavokTargetAction::applyKeyframe(const hkStepInfo& stepInfo) {
  if (!mKeyframeTargetSet)
    return;
  // A key-frame time of 0 reaches the target within this step.
  const float inverseTime = mKeyframeTime > 0.0f ? 1.0f / mKeyframeTime : stepInfo.m_invDeltaTime;
  hkpKeyFrameUtility::applyHardKeyFrame(mTargetPosition + mStepOffset, mTargetRotation * mStepRotation,
                                        inverseTime, m_entity);
}
