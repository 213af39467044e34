#include "players/VantelCollectableManager.h"

#include "framework/VantelEvents.h"

VantelCollectableManager* VantelCollectableManager::sGlobalManager = nullptr;

VantelCollectableManager::VantelCollectableManager() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelCollectableManager::~VantelCollectableManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelCollectableManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
