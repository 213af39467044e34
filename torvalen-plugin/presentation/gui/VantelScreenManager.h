#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Video modes, the letterbox bars and the window focus. Resolution handling
// and the bars come with the screen manager.
class VantelScreenManager : public IVisCallbackHandler_cl {
public:
  VantelScreenManager();
  ~VantelScreenManager() override;
  VantelScreenManager(const VantelScreenManager&) = delete;
  VantelScreenManager& operator=(const VantelScreenManager&) = delete;

  static VantelScreenManager& GlobalManager() { return *sGlobalManager; }
  static VantelScreenManager* sGlobalManager;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
