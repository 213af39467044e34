/*
 * Applies the game's physics conventions and carries impacts from the physics step to the game
 * tick. World size and gravity are set twice: in the module's default parameters at construction,
 * and again in each world's creation data in OnHandleCallback. After each level load the collision
 * matrix is rebuilt, the impact queue is emptied and dispatch on VantelCallback3 is switched on.
 * Before unload the queue is emptied and dispatch is switched off. Contact code calls addImpact,
 * which merges impacts per sensor entity under gImpactQueueLock, and dispatchImpacts hands them
 * out and clears their slots.
 */
#include "vehicles/HavokManager.h"

#include <cstring>

#include "engine/Vision.h"
#include "engine/script/IVScriptInstance.h"
#include "engine/script/IVScriptManager.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "physics/binding/vHavokBeforeWorldCreateDataObject_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokVisualDebugger.h"
#include "physics/binding/vHavokWorldParams.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelLevelInfoManager.h"

// GlobalManager() dereferences this without a check, so it must be assigned before the first call.
HavokManager* HavokManager::sGlobalManager = nullptr;
std::vector<VantelImpactInfo> gImpactQueue;
// Recursive because dispatchImpacts holds it while script and listener callouts on the same thread
// may call addImpact.
std::recursive_mutex gImpactQueueLock;

namespace {

constexpr float kWorldSize = 11000.0f;
constexpr float kGravityZ = -40.0f;
// Slots made up front so the first impacts fill empty records instead of growing the vector.
constexpr std::size_t kInitialQueueSlots = 32;

// The physics module's worker threads would need the kit's per-thread state
// here; our kit is one shared library, so a thread has nothing to set up
// (the binding's sync information carries no memory router).
struct WorkerThreadCreated : IVisCallbackHandler_cl {
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}
} gWorkerThreadCreated;
struct WorkerThreadFinished : IVisCallbackHandler_cl {
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}
} gWorkerThreadFinished;

// Swapping with a fresh vector frees the storage as well. After a level load or unload the queue
// has no slots at all, and addImpact grows it with push_back.
void releaseQueue() {
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  std::vector<VantelImpactInfo>().swap(gImpactQueue);
}

// False for a null entity or when no level info manager exists, so such impacts are dispatched
// normally.
bool isStopped(const VisBaseEntity_cl* entity) {
  return entity && VantelLevelInfoManager::sGlobalManager &&
         VantelLevelInfoManager::sGlobalManager->isStoppedEntity(entity);
}

} // namespace

// Registers for eight engine events here; the two worker-thread events are registered only when
// physics initializes.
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
  // The same size and gravity are written again into each world's creation data on
  // OnBeforeWorldCreated.
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_bBroadphaseAutoCompute = false;
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fBroadphaseManualSize = kWorldSize;
  vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fGravityZ = kGravityZ;
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  gImpactQueue.assign(kInitialQueueSlots, VantelImpactInfo());
}

// Removes the worker-thread listeners unconditionally, so they are gone even if deInit never ran.
HavokManager::~HavokManager() {
  vHavokPhysicsModule::OnBeforeWorldCreated.DeregisterCallback(this);
  vHavokPhysicsModule::OnBeforeInitializePhysics.DeregisterCallback(this);
  vHavokPhysicsModule::OnAfterDeInitializePhysics.DeregisterCallback(this);
  vHavokPhysicsModule::OnFetchPhysicsResults.DeregisterCallback(this);
  vHavokVisualDebugger::OnAddingDefaultViewers.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  vHavokPhysicsModule::OnWorkerThreadCreated.DeregisterCallback(&gWorkerThreadCreated);
  vHavokPhysicsModule::OnWorkerThreadFinished.DeregisterCallback(&gWorkerThreadFinished);
}

// Only undoes the worker-thread registration, and only when it was made and a physics module still
// exists; the other engine callbacks stay registered until destruction. The message is logged in
// every case.
void HavokManager::deInit() {
  if (mInitialized && vHavokPhysicsModule::GetInstance()) {
    vHavokPhysicsModule::OnWorkerThreadCreated.DeregisterCallback(&gWorkerThreadCreated);
    vHavokPhysicsModule::OnWorkerThreadFinished.DeregisterCallback(&gWorkerThreadFinished);
    mInitialized = false;
  }
  Vision::Error.SystemMessage("HavokManager::deInit");
}

// Collision groups are layer values plus CollisionLayer::GroupOffset. For example, the pair {12,
// 14} is PlayerVehicle (1 + 11) against PlayerShot (3 + 11). The module is marked for write around
// all changes.
void HavokManager::setupCollisionGroups() {
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (!module)
    return;
  module->MarkForWrite();
  static const int kPairs[][2] = {{12, 14}, {12, 12}, {14, 14}, {14, 15}, {15, 15}, {15, 13}, {15, 16},
                                  {15, 23}, {18, 12}, {18, 14}, {18, 13}, {18, 15}, {18, 16}, {18, 17},
                                  {18, 19}, {18, 23}, {19, 14}, {19, 15}, {19, 16}, {19, 19}, {2, 19},
                                  {16, 16}, {23, 13}, {23, 23}, {23, 16}};
  // Each listed pair stops colliding; groups not touched here keep whatever setting the module
  // already has.
  for (const auto& pair : kPairs)
    module->SetGroupsCollision(pair[0], pair[1], false);
  // The "only" layers meet nothing but their partners.
  for (int i = 1; i <= 31; ++i) {
    // Group 20 is PlayerOnly (9 + 11): it is cut from every group from 1 to 31 except 12
    // (PlayerVehicle), itself included. The four lines below follow the same pattern with their
    // own partners.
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
  // Called once after every pair is set, still inside the write mark.
  module->UpdateGroupsCollision();
  module->UnmarkForWrite();
}

// Position in kNames plus the offset: "PlayerShot" is index 3, giving 14. A null name or no match
// gives All's group, 11.
int HavokManager::getCollisionGroupFromName(const char* layerName) {
  static const char* const kNames[] = {"All",        "PlayerVehicle",      "EnemyVehicle",        "PlayerShot",
                                       "EnemyShot",  "StaticDestructable", "DynamicDestructable", "Debris",
                                       "TriggerBox", "PlayerOnly",         "EnemyOnly",           "PlayerAndEnemy",
                                       "EnemyParts", "PlayerShield",       "PlayerRam"};
  if (layerName) {
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
      if (std::strcmp(layerName, kNames[i]) == 0)
        return i + CollisionLayer::GroupOffset;
  }
  return CollisionLayer::All + CollisionLayer::GroupOffset;
}

// Keeps one record per sensor entity. A later impact for the same sensor overwrites the contact
// data only when strictly stronger, so strengths 3, then 5, then 2 leave the record at 5. The
// sensor field itself is never rewritten.
void HavokManager::addImpact(const VantelImpactInfo& impact) {
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  for (VantelImpactInfo& slot : gImpactQueue) {
    if (slot.sensorEntity != impact.sensorEntity)
      continue;
    if (impact.strength > slot.strength) {
      slot.contactNormal = impact.contactNormal;
      slot.contactPosition = impact.contactPosition;
      slot.strength = impact.strength;
      slot.otherEntity = impact.otherEntity;
      slot.staticMesh = impact.staticMesh;
    }
    return;
  }
  // No record for this sensor yet: reuse the first empty slot before growing.
  for (VantelImpactInfo& slot : gImpactQueue) {
    if (slot.isEmpty()) {
      slot = impact;
      return;
    }
  }
  // Growing may reallocate, which is why dispatchImpacts holds no reference into the queue across
  // its callouts.
  gImpactQueue.push_back(impact);
}

// Slots with a null sensor are free and skipped. Impacts involving a stopped entity are dropped
// undelivered. Each delivered slot is cleared after both the script and the listeners have seen
// it.
void HavokManager::dispatchImpacts() {
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  // Listeners may queue impacts (the lock is re-entrant), which can grow the
  // queue: walk it by index.
  for (std::size_t i = 0; i < gImpactQueue.size(); ++i) {
    if (!gImpactQueue[i].sensorEntity)
      continue;
    // Copied out because callouts can push_back and reallocate the vector; listeners get a pointer
    // to this copy. Impacts appended during the loop land past i and are dispatched in the same
    // pass. Those placed into earlier free slots wait for the next dispatch.
    VantelImpactInfo impact = gImpactQueue[i];
    if (isStopped(impact.otherEntity) || isStopped(impact.sensorEntity)) {
      gImpactQueue[i] = VantelImpactInfo();
      continue;
    }
    VantelBaseEntity* sensor = impact.sensorEntity;
    if (IVScriptManager* scripts = Vision::GetScriptManager()) {
      if (IVScriptInstance* script = scripts->GetScriptInstance(sensor)) {
        // The script gets the other entity and the contact position as three floats, matching
        // "*offf"; strength and normal reach only the listeners, through the whole record.
        if (script->HasFunction("OnImpact"))
          script->CallFunction("OnImpact", "*offf", static_cast<VTypedObject*>(impact.otherEntity),
                               impact.contactPosition.x, impact.contactPosition.y, impact.contactPosition.z);
      }
    }
    VantelImpactInterfaceCaller* caller = nullptr;
    if (VantelCompoundInterface::tryGetInterfaceCaller(sensor->getCompoundInterface(), caller)) {
      for (int l = 0; l < caller->listeners.GetLength(); ++l)
        if (VantelImpactInterface* listener = caller->listeners.Get(l))
          listener->onImpact(&impact);
    }
    // Bound checked again because the callouts ran with the lock re-entered and could have changed
    // the queue.
    if (i < gImpactQueue.size())
      gImpactQueue[i] = VantelImpactInfo();
  }
}

void HavokManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  VisCallback_cl* sender = data->m_pSender;
  if (sender == &Vantel::VantelCallback3) {
    dispatchImpacts();
  } else if (sender == &vHavokPhysicsModule::OnFetchPhysicsResults) {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
    if (!world)
      return;
    module->MarkForRead();
    const float now = world->getCurrentTime();
    module->UnmarkForRead();
    // An unchanged world time means no step ran since the last fetch, so the after-update events
    // fire once per step.
    if (now == mLastWorldTime)
      return;
    // With a last time of 0.5 and now 0.5167, the step duration becomes 0.0167. From the initial
    // -1 only the time is recorded and the 1/60 default stays. A time that went backwards leaves
    // the duration unchanged.
    if (mLastWorldTime != -1.0f && now - mLastWorldTime > 0.0f)
      mLastStepDuration = now - mLastWorldTime;
    mLastWorldTime = now;
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback);
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback2);
  } else if (sender == &vHavokPhysicsModule::OnBeforeWorldCreated) {
    hkpWorldCinfo& info = static_cast<vHavokBeforeWorldCreateDataObject_cl*>(data)->m_worldCinfo;
    info.setBroadPhaseWorldSize(kWorldSize);
    info.m_gravity.set(0.0f, 0.0f, kGravityZ);
    info.m_toiCollisionResponseRotateNormal = 0.08f;
    info.m_fireCollisionCallbacks = true;
    if (vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance())
      module->SetVisionWorldScale(1.0f);
  } else if (sender == &vHavokPhysicsModule::OnBeforeInitializePhysics) {
    // Guarded so a repeated initialization without a de-init registers nothing twice.
    if (mInitialized)
      return;
    // The binding shares no state with us (see HavokSyncInfo): only the
    // worker-thread listeners remain to be registered.
    vHavokPhysicsModule::OnWorkerThreadCreated.RegisterCallback(&gWorkerThreadCreated);
    vHavokPhysicsModule::OnWorkerThreadFinished.RegisterCallback(&gWorkerThreadFinished);
    mInitialized = true;
  } else if (sender == &vHavokPhysicsModule::OnAfterDeInitializePhysics) {
    if (!mInitialized)
      return;
    vHavokPhysicsModule::OnWorkerThreadCreated.DeregisterCallback(&gWorkerThreadCreated);
    vHavokPhysicsModule::OnWorkerThreadFinished.DeregisterCallback(&gWorkerThreadFinished);
    mInitialized = false;
  } else if (sender == &vHavokVisualDebugger::OnAddingDefaultViewers) {
    static_cast<vHavokVisualDebuggerDataObject_cl*>(data)->AddDefaultViewer("Vehicles");
  } else if (sender == &Vantel::VantelLevelLoadingFinished) {
    // New level: rebuild the collision matrix, drop impacts left from before, and start
    // dispatching on VantelCallback3.
    setupCollisionGroups();
    releaseQueue();
    Vantel::VantelCallback3.RegisterCallback(this);
  } else if (sender == &Vantel::VantelBeforeLevelUnload) {
    // Pending impacts may point at entities of the level being unloaded, so they are dropped, and
    // dispatch stops until the next load.
    releaseQueue();
    Vantel::VantelCallback3.DeregisterCallback(this);
  }
}
