/*
 * Turns a target pose into velocities. The linear velocity is the position difference times
 * invDeltaTime. The angular velocity is the axis and angle of the turn from the present
 * orientation to the normalized target, times invDeltaTime.
 */
#include "physics/kit/hkpKeyFrameUtility.h"

#include <cmath>

#include "engine/Vision.h"
#include "physics/kit/hkpRigidBody.h"

void hkpKeyFrameUtility::applyHardKeyFrame(const hkVector4& nextPosition, const hkQuaternion& nextOrientation,
                                           float invDeltaTime, hkpRigidBody* body) {
  if (!body)
    return;
  if (!std::isfinite(invDeltaTime) || !nextPosition.isOk3()) {
    Vision::Error.Warning("Physics: a key frame with a position or time that is not finite is ignored");
    return;
  }
  const hkVector4 linear = (nextPosition - body->getPosition()) * invDeltaTime;
  hkQuaternion target = nextOrientation;
  target.normalize();
  hkQuaternion delta = target * body->getRotation().getConjugate();
  // q and -q are the same rotation; taking w >= 0 picks the shorter of the two turns, so the angle
  // stays within 0..pi.
  if (delta.w < 0.0f)
    delta = hkQuaternion(-delta.x, -delta.y, -delta.z, -delta.w);
  hkVector4 axis(delta.x, delta.y, delta.z);
  const float sinHalf = axis.length3();
  hkVector4 angular;
  if (sinHalf > 1.0e-7f) {
    const float angle = 2.0f * std::atan2(sinHalf, delta.w);
    // angle / sinHalf scales the unit axis to the angle. For example, a 90 degree turn at
    // invDeltaTime 60 gives about 94.2 rad/s.
    angular = axis * (angle / sinHalf * invDeltaTime);
  }
  body->setLinearVelocity(linear);
  body->setAngularVelocity(angular);
  // A body that is already at its key frame is not woken.
  if (linear.lengthSquared3() > 0.0f || angular.lengthSquared3() > 0.0f)
    body->activate();
}
