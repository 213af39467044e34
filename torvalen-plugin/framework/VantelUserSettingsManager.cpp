#include "framework/VantelUserSettingsManager.h"

#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"

VantelUserSettingsManager* VantelUserSettingsManager::sGlobalManager = nullptr;

VantelUserSettingsManager::VantelUserSettingsManager() {
  // The resolution starts as the video's current one when the video runs.
  if (Vision::Video.IsInitialized()) {
    settings.resolutionX = Vision::Video.GetXRes();
    settings.resolutionY = Vision::Video.GetYRes();
  }
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelUserSettingsManager::~VantelUserSettingsManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void VantelUserSettingsManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
