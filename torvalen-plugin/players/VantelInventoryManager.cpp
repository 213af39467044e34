#include "players/VantelInventoryManager.h"

#include "framework/VantelEvents.h"

VantelInventoryManager* VantelInventoryManager::sGlobalManager = nullptr;

void VantelInventoryManager::createGlobalManager() {
  sGlobalManager = new VantelInventoryManager();
}

VantelInventoryManager::VantelInventoryManager() {
  Vantel::VantelOnInitDatabase.RegisterCallback(this);
}

VantelInventoryManager::~VantelInventoryManager() {
  Vantel::VantelOnInitDatabase.DeregisterCallback(this);
}

void VantelInventoryManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
