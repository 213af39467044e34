#include "vehicles/HavokManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

HavokManager* HavokManager::sGlobalManager = nullptr;
std::vector<VantelImpactInfo> gImpactQueue;
std::recursive_mutex gImpactQueueLock;

HavokManager::HavokManager() {
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  gImpactQueue.assign(32, VantelImpactInfo());
}

HavokManager::~HavokManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void HavokManager::deInit() {
  mInitialized = false;
  Vision::Error.SystemMessage("HavokManager::deInit");
}

void HavokManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
