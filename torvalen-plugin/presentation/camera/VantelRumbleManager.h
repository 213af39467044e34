#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelNoiseGenerator.h"

// Pad rumble and camera shake. Rumbling and shaking come with the rumble
// manager.
class VantelRumbleManager : public IVisCallbackHandler_cl {
public:
  VantelRumbleManager();
  ~VantelRumbleManager() override;
  VantelRumbleManager(const VantelRumbleManager&) = delete;
  VantelRumbleManager& operator=(const VantelRumbleManager&) = delete;

  static VantelRumbleManager& GlobalManager() { return *sGlobalManager; }
  static VantelRumbleManager* sGlobalManager;
  // Creates the manager, which registers its callbacks, and stores it in
  // the global pointer.
  static void createGlobalManager();

  // One noise generator per axis of the camera shake.
  VantelNoiseGenerator noise[3];

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
