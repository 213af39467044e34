#include "framework/VantelUserSettingsManager.h"

#include "framework/VantelEvents.h"

VantelUserSettingsManager* VantelUserSettingsManager::sGlobalManager = nullptr;

VantelUserSettingsManager::VantelUserSettingsManager() {
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelUserSettingsManager::~VantelUserSettingsManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void VantelUserSettingsManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
