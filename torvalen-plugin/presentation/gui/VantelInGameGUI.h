#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The in-game HUD. Its panels, bars and messages come with the HUD.
class VantelInGameGUI : public IVisCallbackHandler_cl {
public:
  VantelInGameGUI();
  ~VantelInGameGUI() override;
  VantelInGameGUI(const VantelInGameGUI&) = delete;
  VantelInGameGUI& operator=(const VantelInGameGUI&) = delete;

  static VantelInGameGUI& GlobalManager() { return *sGlobalManager; }
  static VantelInGameGUI* sGlobalManager;

  // Called by the application once the engine runs; sets up the HUD elements
  // (they come with the HUD).
  void init();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
