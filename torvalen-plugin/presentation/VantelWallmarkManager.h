#pragma once
#include <array>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "physics/binding/VisPhysicsRaycastClosestResult_cl.h"

// Stamps wallmarks (scorch marks) on the ground under explosions. Each
// request casts a ray straight down through the physics module, which runs
// it after the next physics step; after that step the manager stamps a
// projected wallmark where the ray hit. Ten requests can be under way.
class VantelWallmarkManager : public IVisCallbackHandler_cl {
public:
  static constexpr int kSlotCount = 10;
  // How far below the position the ray looks for ground.
  static constexpr float kRayLength = 10.0f;
  // The ray hits what static level geometry collides with.
  static constexpr unsigned kRayFilter = 2;

  // A ray cast with what to stamp where it hits.
  struct Request : VisPhysicsRaycastClosestResult_cl {
    VString texture;
    float size = 0.0f;
    float angle = 0.0f;
    float lifetime = 0.0f;
    bool busy = false;
  };

  VantelWallmarkManager();
  ~VantelWallmarkManager() override;
  VantelWallmarkManager(const VantelWallmarkManager&) = delete;
  VantelWallmarkManager& operator=(const VantelWallmarkManager&) = delete;

  static VantelWallmarkManager& GlobalManager() { return *sGlobalManager; }
  static VantelWallmarkManager* sGlobalManager;

  // Queues a wallmark of `texture`, `size` units in radius, turned by
  // `angle` degrees, on the ground under `position`: it shows fully for 0.4
  // of `lifetime` seconds and fades out over the remaining 0.6. A full queue
  // drops the request with a warning.
  void queueWallmark(const hkvVec3& position, const char* texture, float size, float angle, float lifetime);

  // The finished ray casts (Vantel::VantelAfterHavokUpdateCallback).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void processFinished();

  int getBusyCount() const;
  const Request& getSlot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }

private:
  std::array<Request, kSlotCount> m_slots;
};
