#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Debug drawing and printing shared by the components (lines, circles, text
// at world positions). It handles no event. The drawing operations come with
// the debug tools.
class DebugManager : public IVisCallbackHandler_cl {
public:
  DebugManager() = default;
  ~DebugManager() override = default;
  DebugManager(const DebugManager&) = delete;
  DebugManager& operator=(const DebugManager&) = delete;

  static DebugManager& GlobalManager() { return *sGlobalManager; }
  static DebugManager* sGlobalManager;

  // Set by the console command "justgimmethemoney"; 0 when the library loads.
  static float JustGimmeTheMoneyFactor;

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}
};
