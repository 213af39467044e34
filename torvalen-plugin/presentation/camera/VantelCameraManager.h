#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "presentation/camera/CameraType.h"
#include "presentation/camera/VantelFixedCamera.h"
#include "presentation/camera/VantelFollowTargetCamera.h"
#include "presentation/camera/VantelInterpolationCamera.h"

class VisBaseEntity_cl;

// Drives the main render context's camera during a level. The main camera
// sits on an invisible entity, the camera parent, which the manager places
// every frame (Vantel::VantelCallback5) from the current camera type: the
// follow-target camera, the interpolation camera or a fixed camera, plus
// the camera-shake offset. The sound's 3D listener (an entity keyed
// "sound_listener" with a VantelFMODListenerPos) rides on the parent too, so
// that what a player hears follows the view.
class VantelCameraManager : public IVisCallbackHandler_cl {
public:
  VantelCameraManager();
  ~VantelCameraManager() override;
  VantelCameraManager(const VantelCameraManager&) = delete;
  VantelCameraManager& operator=(const VantelCameraManager&) = delete;

  static constexpr const char* kListenerKey = "sound_listener";

  static VantelCameraManager& GlobalManager() { return *sGlobalManager; }
  static VantelCameraManager* sGlobalManager;

  // Selects what drives the camera. Follow-target, interpolation and fixed
  // make sure the camera parent exists and carries the main camera first.
  void activateCamera(CameraType::Enum type);

  VantelFollowTargetCamera& getFollowTargetCamera() { return m_followTarget; }
  VantelInterpolationCamera& getInterpolationCamera() { return m_interpolation; }
  VantelFixedCamera& getFixedCamera() { return m_fixed; }
  VisBaseEntity_cl* getCurrentCameraParent() const { return m_parent.GetPtr(); }
  CameraType::Enum getCurrentCameraType() const { return m_type; }

  // Creates the camera parent (and the follow-target rig) unless it exists
  // or an editor that is not playing runs.
  void createCameraParent();
  void destroyCameraParent();
  // Puts the sound's listener on the camera parent.
  void attachListener();
  // Puts the main camera on the camera parent at its origin.
  void attachMainCamera();
  // The end of a flight back: the follow-target camera drives again.
  void handBackToFollowCamera();
  void setCurrentCameraType(CameraType::Enum type) { m_type = type; }

  // Offset added to the camera parent's position every frame; written by the
  // rumble manager's camera shake.
  void setShakeOffset(const hkvVec3& offset) { m_shakeOffset = offset; }
  const hkvVec3& getShakeOffset() const { return m_shakeOffset; }

  // Places the camera parent for a frame of `dt` seconds.
  void step(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  VantelFollowTargetCamera m_followTarget;
  VantelInterpolationCamera m_interpolation;
  VantelFixedCamera m_fixed;
  CameraType::Enum m_type = CameraType::FollowTarget;
  bool m_created = false;
  VSmartPtr<VisBaseEntity_cl> m_parent;
  hkvVec3 m_shakeOffset = hkvVec3(0.0f, 0.0f, 0.0f);
};
