#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The live pick-ups: moves them every tick and decides who gets them. The
// pick-up logic comes with the collectables.
class VantelCollectableManager : public IVisCallbackHandler_cl {
public:
  VantelCollectableManager();
  ~VantelCollectableManager() override;
  VantelCollectableManager(const VantelCollectableManager&) = delete;
  VantelCollectableManager& operator=(const VantelCollectableManager&) = delete;

  static VantelCollectableManager& GlobalManager() { return *sGlobalManager; }
  static VantelCollectableManager* sGlobalManager;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
