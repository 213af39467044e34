#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The game's single owner of player data. Player records, spawning and the
// shop come with the player manager.
class VantelPlayerManager : public IVisCallbackHandler_cl {
public:
  VantelPlayerManager();
  ~VantelPlayerManager() override;
  VantelPlayerManager(const VantelPlayerManager&) = delete;
  VantelPlayerManager& operator=(const VantelPlayerManager&) = delete;

  static VantelPlayerManager& GlobalManager() { return *sGlobalManager; }
  static VantelPlayerManager* sGlobalManager;

  static bool wasGlobalManagerCreated() { return sGlobalManager != nullptr; }
  // Level completion is handled before listeners with the default key.
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
