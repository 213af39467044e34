#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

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
};
