#include "presentation/camera/VantelCameraManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

VantelCameraManager* VantelCameraManager::sGlobalManager = nullptr;

VantelCameraManager::VantelCameraManager() {
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelCameraManager::~VantelCameraManager() {
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
}

void VantelCameraManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
