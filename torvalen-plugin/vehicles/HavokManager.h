#pragma once
#include <mutex>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "vehicles/VantelImpactInfo.h"

// The game's physics conventions: world set-up values, the collision matrix
// between the game's layers, the after-physics events and the impact queue.
// The physics hooks, the matrix and the impact dispatch come with the
// physics world.
class HavokManager : public IVisCallbackHandler_cl {
public:
  HavokManager();
  ~HavokManager() override;
  HavokManager(const HavokManager&) = delete;
  HavokManager& operator=(const HavokManager&) = delete;

  static HavokManager& GlobalManager() { return *sGlobalManager; }
  static HavokManager* sGlobalManager;

  // Called by the application's engine de-init hook.
  void deInit();
  // Switches collision off between the game's collision layers that must not
  // meet (the collision matrix). Called by the application's engine-init hook
  // and after every level load; nothing without a physics module.
  static void setupCollisionGroups();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  bool mInitialized = false;
  float mLastWorldTime = -1.0f;
  float mLastStepDuration = 1.0f / 60.0f; // seconds of the last physics step
};

// The impact queue: growable, empty records are free slots. Filled from
// contact callbacks (possibly on worker threads), drained on the main tick,
// always under gImpactQueueLock.
extern std::vector<VantelImpactInfo> gImpactQueue;
extern std::recursive_mutex gImpactQueueLock;
