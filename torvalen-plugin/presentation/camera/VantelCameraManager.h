#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"

// Owns the camera parent and the follow-target camera. Camera rigs and
// blending come with the cameras.
class VantelCameraManager : public IVisCallbackHandler_cl {
public:
  VantelCameraManager();
  ~VantelCameraManager() override;
  VantelCameraManager(const VantelCameraManager&) = delete;
  VantelCameraManager& operator=(const VantelCameraManager&) = delete;

  static VantelCameraManager& GlobalManager() { return *sGlobalManager; }
  static VantelCameraManager* sGlobalManager;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Offset added to the camera parent's position every frame; written by the
  // rumble manager's camera shake.
  void setShakeOffset(const hkvVec3& offset) { m_shakeOffset = offset; }
  const hkvVec3& getShakeOffset() const { return m_shakeOffset; }

private:
  hkvVec3 m_shakeOffset = hkvVec3(0.0f, 0.0f, 0.0f);
};
