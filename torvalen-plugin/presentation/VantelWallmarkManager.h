#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Stamps wallmarks under explosions through asynchronous ray casts. The ray
// cast queue comes with the visual effects.
class VantelWallmarkManager : public IVisCallbackHandler_cl {
public:
  VantelWallmarkManager();
  ~VantelWallmarkManager() override;
  VantelWallmarkManager(const VantelWallmarkManager&) = delete;
  VantelWallmarkManager& operator=(const VantelWallmarkManager&) = delete;

  static VantelWallmarkManager& GlobalManager() { return *sGlobalManager; }
  static VantelWallmarkManager* sGlobalManager;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
