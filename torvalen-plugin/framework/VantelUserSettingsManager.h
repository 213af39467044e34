#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelUserSettings.h"

// The player's settings (resolution, gamma, volumes, quality, language).
// Applying them comes with the user settings.
class VantelUserSettingsManager : public IVisCallbackHandler_cl {
public:
  VantelUserSettingsManager();
  ~VantelUserSettingsManager() override;
  VantelUserSettingsManager(const VantelUserSettingsManager&) = delete;
  VantelUserSettingsManager& operator=(const VantelUserSettingsManager&) = delete;

  static VantelUserSettingsManager& GlobalManager() { return *sGlobalManager; }
  static VantelUserSettingsManager* sGlobalManager;

  VantelUserSettings settings;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
