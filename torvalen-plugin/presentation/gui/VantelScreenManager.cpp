#include "presentation/gui/VantelScreenManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

VantelScreenManager* VantelScreenManager::sGlobalManager = nullptr;

VantelScreenManager::VantelScreenManager() {
  Vision::Callbacks.OnVideoChanged.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
  Vantel::VantelOnInitEngine.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelScreenManager::~VantelScreenManager() {
  Vision::Callbacks.OnVideoChanged.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  Vantel::VantelOnInitEngine.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelScreenManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
