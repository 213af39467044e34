#include "vehicles/HavokManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokVisualDebugger.h"
#include "physics/binding/vHavokWorldParams.h"

HavokManager* HavokManager::sGlobalManager = nullptr;
std::vector<VantelImpactInfo> gImpactQueue;
std::recursive_mutex gImpactQueueLock;

HavokManager::HavokManager() {
  vHavokPhysicsModule::OnBeforeWorldCreated.RegisterCallback(this);
  vHavokPhysicsModule::OnBeforeInitializePhysics.RegisterCallback(this);
  vHavokPhysicsModule::OnAfterDeInitializePhysics.RegisterCallback(this);
  vHavokPhysicsModule::OnFetchPhysicsResults.RegisterCallback(this);
  vHavokVisualDebugger::OnAddingDefaultViewers.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  // The world the game plays in: one engine unit per physics unit, a fixed
  // broad phase of 11000 units, gravity (0, 0, -40).
  vHavokPhysicsModuleDefaultSetupWorldParams.m_fHavokToVisionScale = 1.0f;
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_bBroadphaseAutoCompute = false;
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fBroadphaseManualSize = 11000.0f;
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fGravityZ = -40.0f;
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  gImpactQueue.assign(32, VantelImpactInfo());
}

HavokManager::~HavokManager() {
  vHavokPhysicsModule::OnBeforeWorldCreated.DeregisterCallback(this);
  vHavokPhysicsModule::OnBeforeInitializePhysics.DeregisterCallback(this);
  vHavokPhysicsModule::OnAfterDeInitializePhysics.DeregisterCallback(this);
  vHavokPhysicsModule::OnFetchPhysicsResults.DeregisterCallback(this);
  vHavokVisualDebugger::OnAddingDefaultViewers.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void HavokManager::deInit() {
  mInitialized = false;
  Vision::Error.SystemMessage("HavokManager::deInit");
}

void HavokManager::setupCollisionGroups() {
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (!module)
    return;
  module->MarkForWrite();
  static const int kPairs[][2] = {{12, 14}, {12, 12}, {14, 14}, {14, 15}, {15, 15}, {15, 13}, {15, 16},
                                  {15, 23}, {18, 12}, {18, 14}, {18, 13}, {18, 15}, {18, 16}, {18, 17},
                                  {18, 19}, {18, 23}, {19, 14}, {19, 15}, {19, 16}, {19, 19}, {2, 19},
                                  {16, 16}, {23, 13}, {23, 23}, {23, 16}};
  for (const auto& pair : kPairs)
    module->SetGroupsCollision(pair[0], pair[1], false);
  // The "only" layers meet nothing but their partners.
  for (int i = 1; i <= 31; ++i) {
    if (i != 12)
      module->SetGroupsCollision(20, i, false); // PlayerOnly
    if (i != 13 && i != 23)
      module->SetGroupsCollision(21, i, false); // EnemyOnly
    if (i != 12 && i != 13 && i != 23)
      module->SetGroupsCollision(22, i, false); // PlayerAndEnemy
    if (i != 13 && i != 15)
      module->SetGroupsCollision(24, i, false); // PlayerShield
    if (i != 13 && i != 23)
      module->SetGroupsCollision(25, i, false); // PlayerRam
  }
  module->UpdateGroupsCollision();
  module->UnmarkForWrite();
}

void HavokManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
