#pragma once
#include <mutex>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "vehicles/VantelImpactInfo.h"

// The game's collision layers. The physics collision group of a layer is its
// value + 11.
struct CollisionLayer {
  enum Enum : int {
    All = 0,
    PlayerVehicle,
    EnemyVehicle,
    PlayerShot,
    EnemyShot,
    StaticDestructable,
    DynamicDestructable,
    Debris,
    TriggerBox,
    PlayerOnly,
    EnemyOnly,
    PlayerAndEnemy,
    EnemyParts,
    PlayerShield,
    PlayerRam,
    Custom,
  };
  static constexpr int GroupOffset = 11;
  // The editor's list of the layers, in value order.
  static constexpr const char* EditorList = "All/PlayerVehicle/EnemyVehicle/PlayerShot/EnemyShot/"
                                            "StaticDestructable/DynamicDestructable/Debris/TriggerBox/"
                                            "PlayerOnly/EnemyOnly/PlayerAndEnemy/EnemyParts/PlayerShield/"
                                            "PlayerRam/Custom";
};

// The game's physics conventions: world set-up values (one engine unit per
// metre, a broad phase of 11000 m, gravity (0, 0, -40)), the collision matrix
// between the game's layers, the after-physics events of the frame and the
// impact queue: impact sensors queue at most one impact per sensor entity
// per frame from inside the physics step (possibly on a worker thread) and
// the main game tick hands them to the entity's script ("OnImpact") and to
// its impact listeners.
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

  // The physics group of a layer name ("All" to "PlayerRam", compared
  // exactly); every other name, "Custom" included, gives 11.
  static int getCollisionGroupFromName(const char* layerName);
  // Queues an impact: the strongest impact of a sensor entity since the last
  // dispatch is kept (of equal ones the first). Any thread.
  static void addImpact(const VantelImpactInfo& impact);
  // Hands every queued impact to its entity's script and impact listeners and
  // empties the queue (the main game tick does this).
  static void dispatchImpacts();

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
