#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"

class VantelCollectable;

// The live pick-ups: moves them every main tick and decides which player a
// free pick-up goes to.
class VantelCollectableManager : public IVisCallbackHandler_cl {
public:
  VantelCollectableManager();
  ~VantelCollectableManager() override;
  VantelCollectableManager(const VantelCollectableManager&) = delete;
  VantelCollectableManager& operator=(const VantelCollectableManager&) = delete;

  static VantelCollectableManager& GlobalManager() { return *sGlobalManager; }
  static VantelCollectableManager* sGlobalManager;

  // One slot per live pick-up; a null collectable marks a free slot.
  struct Entry {
    VantelCollectable* collectable = nullptr;
    hkvVec3 lastPosition;
    bool claimed = false;
    bool moving = false;
    float claimDistanceSquared = 0.0f;
  };

  void registerCollectable(VantelCollectable* collectable);
  void unregisterCollectable(VantelCollectable* collectable);
  void markClaimed(VantelCollectable* collectable);
  const std::vector<Entry>& getEntries() const { return m_entries; }

  // One tick of time step t (the main tick runs it).
  void tick(float t);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  std::vector<Entry> m_entries;
};
