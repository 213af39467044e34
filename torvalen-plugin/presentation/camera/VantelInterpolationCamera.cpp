/*
 * Runs a camera flight between two poses: each call to getPositionAndRotation advances the blender
 * and mixes the stored start and end poses. The interpolateFrom* calls set both poses and the
 * blender, and they register for Vantel::VantelCallback4; m_registered records that registration.
 * On each callback step, track refreshes the end pose from the tracked object. When the tracked
 * object is the manager's camera parent, track instead follows the live follow-target pose until
 * the blender stops, then hands back and deregisters. OnEntityDestroyed drops a tracked entity
 * that is destroyed.
 */
#include "presentation/camera/VantelInterpolationCamera.h"

#include <algorithm>

#include "framework/VantelBaseEntity.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraManager.h"

namespace {
// Converts a rotation matrix to a quaternion so the two ends can be slerped.
hkvQuat quatOf(const hkvMat3& m) {
  hkvQuat q;
  q.setFromMat3(m);
  return q;
}
} // namespace

VantelInterpolationCamera::VantelInterpolationCamera() {
  // Registered for the camera's whole life, unlike VantelCallback4, so a destroyed tracked entity
  // is dropped even between flights.
  VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
}

VantelInterpolationCamera::~VantelInterpolationCamera() {
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  // m_registered tells whether the tracking step is still registered, so it is removed only if it
  // was added.
  if (m_registered)
    Vantel::VantelCallback4.DeregisterCallback(this);
}

void VantelInterpolationCamera::interpolateFromTo(const hkvMat4& from, const hkvMat4& to, float speed) {
  // The flag passed in lets stopTracking and the destructor know whether the tracking step must be
  // removed.
  Vantel::registerOnce(Vantel::VantelCallback4, this, m_registered);
  m_startPos = from.getTranslation();
  m_endPos = to.getTranslation();
  m_startRot = quatOf(from.getRotationalPart());
  m_endRot = quatOf(to.getRotationalPart());
  m_blender.target = 1.0f;
  // Equal positions give factor 1 and direction 0, which isFinishedInterpolating reports as done
  // at once, even when the rotations differ.
  if (m_startPos != m_endPos) {
    m_blender.factor = 0.0f;
    m_blender.direction = 1.0f;
    // A speed of 0 (or less) never gets there: the flight stands still
    // instead of dividing by zero.
    const float time = speed > 0.0f ? (m_endPos - m_startPos).getLength() / speed : 3.0e38f;
    // At speed 10 over a 25-unit gap the flight lasts 2.5 seconds; kMinTime is the floor for very
    // short gaps.
    m_blender.time = std::max(time, VantelFactorBlenderOverTime::kMinTime);
  } else {
    m_blender.factor = 1.0f;
    m_blender.direction = 0.0f;
  }
  // A pose-to-pose flight follows nothing; the object overload sets its target only after this
  // call returns.
  setTracked(nullptr);
}

void VantelInterpolationCamera::interpolateFromTo(const hkvMat4& from, VantelBaseEntity* target,
                                                  float speed) {
  interpolateFromToObject(from, target, speed);
}

void VantelInterpolationCamera::interpolateFromToObject(const hkvMat4& from, VisObject3D_cl* target,
                                                        float speed) {
  if (!target)
    return;
  // Starts towards the target's current world matrix, then tracks it so track() keeps moving the
  // end pose as the object moves.
  interpolateFromTo(from, target->GetWorldMatrix(), speed);
  setTracked(target);
}

void VantelInterpolationCamera::interpolateToFollowCam(float time) {
  VantelCameraManager* manager = VantelCameraManager::sGlobalManager;
  if (!manager)
    return;
  // The start is the current camera: the fixed camera's owner object while the fixed camera is
  // active, otherwise the camera parent.
  VisObject3D_cl* source = nullptr;
  if (manager->getCurrentCameraType() == CameraType::Fixed) {
    VantelCamera* fixed = manager->getFixedCamera().getCurrentCamera();
    source = fixed ? fixed->getOwnerObject() : nullptr;
  } else {
    source = manager->getCurrentCameraParent();
  }
  if (!source || m_blender.direction != 0.0f)
    return;
  m_startPos = source->GetPosition();
  m_startRot = quatOf(source->GetRotationMatrix());
  // m_endPos is left as it is here; track() fills it from the follow-target camera on each step
  // while direction is not 0.
  m_blender.factor = 0.0f;
  m_blender.target = 1.0f;
  m_blender.direction = 1.0f;
  // Unlike the speed-based flights above, the duration is given directly in seconds.
  m_blender.setTime(time);
  if (source != manager->getCurrentCameraParent()) {
    // From a fixed camera the way back starts at its pose and flies the
    // camera parent to the follow-target pose, so that the follow camera
    // takes over at the end (tracking the fixed camera itself would hold
    // the camera there for good).
    manager->createCameraParent();
    // The manager now reads this camera's pose, and the tracking step is registered because the
    // flight now tracks the new camera parent.
    manager->attachMainCamera();
    manager->setCurrentCameraType(CameraType::Interpolation);
    Vantel::registerOnce(Vantel::VantelCallback4, this, m_registered);
    // Tracking the camera parent is what sends track() into its hand-back branch.
    source = manager->getCurrentCameraParent();
  }
  setTracked(source);
}

void VantelInterpolationCamera::getPositionAndRotation(hkvVec3& position, hkvMat3& rotation, float dt) {
  // The blender advances first, so the pose returned belongs to this frame's factor.
  m_blender.update(dt);
  // Position and rotation share the eased value s, so both arrive together.
  const float s = VantelFactorBlenderOverTime::smoothstep(m_blender.factor);
  position = m_startPos + (m_endPos - m_startPos) * s;
  hkvQuat q;
  q.setSlerp(m_startRot, m_endRot, s);
  rotation = q.getAsMat3();
}

void VantelInterpolationCamera::setTracked(VisObject3D_cl* object) {
  m_tracked = object;
}

void VantelInterpolationCamera::stopTracking() {
  // Used once the camera has been handed back, so no further steps run for this flight.
  Vantel::deregisterOnce(Vantel::VantelCallback4, this, m_registered);
  setTracked(nullptr);
}

void VantelInterpolationCamera::track() {
  VantelCameraManager* manager = VantelCameraManager::sGlobalManager;
  if (!m_tracked)
    return;
  // Tracking the camera parent means the way back: while the blender runs, the end pose follows
  // the live follow-target pose, which also moves the rig entities.
  if (manager && m_tracked.GetPtr() == manager->getCurrentCameraParent()) {
    if (m_blender.direction != 0.0f) {
      hkvMat3 rotation;
      manager->getFollowTargetCamera().getPositionAndRotation(m_endPos, rotation);
      m_endRot = quatOf(rotation);
      return;
    }
    // Once the blender has stopped, control returns to the follow camera and tracking ends.
    manager->handBackToFollowCamera();
    stopTracking();
    return;
  }
  // A removed object is let go: the flight ends on its last pose.
  if (m_tracked->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED)) {
    setTracked(nullptr);
    return;
  }
  // Otherwise the end pose follows the tracked object on every step.
  m_endPos = m_tracked->GetPosition();
  m_endRot = quatOf(m_tracked->GetRotationMatrix());
}

void VantelInterpolationCamera::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // Both senders share this handler and are told apart by the sender pointer.
  if (data->m_pSender == &Vantel::VantelCallback4) {
    track();
  } else if (data->m_pSender == &VantelBaseEntity::OnEntityDestroyed) {
    // The cast relies on OnEntityDestroyed carrying VantelEntityDestroyCallbackData.
    auto* destroyed = static_cast<VantelEntityDestroyCallbackData*>(data);
    if (m_tracked && destroyed->mEntity == m_tracked.GetPtr())
      setTracked(nullptr);
  }
}
