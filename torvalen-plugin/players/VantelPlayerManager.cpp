#include "players/VantelPlayerManager.h"

#include "framework/VantelEvents.h"

VantelPlayerManager* VantelPlayerManager::sGlobalManager = nullptr;

VantelPlayerManager::VantelPlayerManager() {
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
}

VantelPlayerManager::~VantelPlayerManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
}

void VantelPlayerManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}

int VantelPlayerManager::GetCallbackSortingKey(VisCallback_cl* callback) {
  return callback == &Vantel::VantelLevelCompleteCallback ? -10 : 0;
}
