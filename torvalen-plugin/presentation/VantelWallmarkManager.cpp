#include "presentation/VantelWallmarkManager.h"

#include "framework/VantelEvents.h"

VantelWallmarkManager* VantelWallmarkManager::sGlobalManager = nullptr;

VantelWallmarkManager::VantelWallmarkManager() {
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
}

VantelWallmarkManager::~VantelWallmarkManager() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

void VantelWallmarkManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
