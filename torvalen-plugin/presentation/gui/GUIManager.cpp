#include "presentation/gui/GUIManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

GUIManager* GUIManager::sGlobalManager = nullptr;

GUIManager::GUIManager() {
  Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

GUIManager::~GUIManager() {
  Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void GUIManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
