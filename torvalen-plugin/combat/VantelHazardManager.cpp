#include "combat/VantelHazardManager.h"

#include "framework/VantelEvents.h"

VantelHazardManager* VantelHazardManager::sGlobalManager = nullptr;

void VantelHazardManager::createGlobalManager() {
  sGlobalManager = new VantelHazardManager();
}

VantelHazardManager::VantelHazardManager() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelHazardManager::~VantelHazardManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelHazardManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
