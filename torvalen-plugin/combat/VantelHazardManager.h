#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Timed hazards (explosions, damage zones) that run out by themselves. The
// hazard records come with the explosions.
class VantelHazardManager : public IVisCallbackHandler_cl {
public:
  VantelHazardManager();
  ~VantelHazardManager() override;
  VantelHazardManager(const VantelHazardManager&) = delete;
  VantelHazardManager& operator=(const VantelHazardManager&) = delete;

  static VantelHazardManager& GlobalManager() { return *sGlobalManager; }
  static VantelHazardManager* sGlobalManager;
  // Creates the manager, which registers its callbacks, and stores it in
  // the global pointer.
  static void createGlobalManager();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
