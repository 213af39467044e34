#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMat4.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec3.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

class VantelBaseEntity;
class VisObject3D_cl;

// Flies the camera from one pose to another with smoothstep position easing
// and spherical rotation interpolation: a scripted move to an object, whose
// end pose follows the object while the flight runs, or the way back to the
// live follow-target pose, after which the follow-target camera takes over.
class VantelInterpolationCamera : public IVisCallbackHandler_cl {
public:
  VantelInterpolationCamera();
  ~VantelInterpolationCamera() override;
  VantelInterpolationCamera(const VantelInterpolationCamera&) = delete;
  VantelInterpolationCamera& operator=(const VantelInterpolationCamera&) = delete;

  // A flight from `from` to `to` at `speed` units per second (a flight
  // between equal positions is finished at once).
  void interpolateFromTo(const hkvMat4& from, const hkvMat4& to, float speed);
  // The same towards `target`'s pose, which it keeps following; nothing
  // without a target.
  void interpolateFromTo(const hkvMat4& from, VantelBaseEntity* target, float speed);
  // The same towards any 3D object.
  void interpolateFromToObject(const hkvMat4& from, VisObject3D_cl* target, float speed);
  // Flies from the current camera (the fixed camera's owner, or the camera
  // parent) back to the follow-target pose within `time` seconds; ignored
  // while a flight runs.
  void interpolateToFollowCam(float time);
  int isFinishedInterpolating() const { return m_blender.direction == 0.0f ? 1 : 0; }

  // Advances the flight by `dt` and gives the pose (camera manager, type 2).
  void getPositionAndRotation(hkvVec3& position, hkvMat3& rotation, float dt);

  // Tracking step (Vantel::VantelCallback4) and the end of tracked entities
  // (VantelBaseEntity::OnEntityDestroyed).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  const VantelFactorBlenderOverTime& getBlender() const { return m_blender; }
  VisObject3D_cl* getTrackedObject() const { return m_tracked; }
  const hkvVec3& getEndPosition() const { return m_endPos; }

private:
  void track();
  void setTracked(VisObject3D_cl* object);
  void stopTracking();

  VantelFactorBlenderOverTime m_blender;
  hkvVec3 m_startPos = hkvVec3(0.0f, 0.0f, 0.0f);
  hkvVec3 m_endPos = hkvVec3(0.0f, 0.0f, 0.0f);
  hkvQuat m_startRot;
  hkvQuat m_endRot;
  // Held, so that a tracked object removed while the flight runs is never
  // read after it was freed; a removed one is let go at the next step.
  VSmartPtr<VisObject3D_cl> m_tracked;
  bool m_registered = false;
};
