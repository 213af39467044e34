#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"

// The game-wide keeper of timed damage spheres: the burning areas that
// explosions leave behind. Every game tick each sphere whose tick time has
// come damages the players and/or the live enemies inside it, as often as
// its interval fits into the time passed (a long frame gives several ticks
// at once); a sphere is dropped once its end time has passed. Records are
// cleared when a level unloads.
class VantelHazardManager : public IVisCallbackHandler_cl {
public:
  struct Hazard {
    hkvVec3 centre;
    float radius = 0.0f;
    float damagePerTick = 0.0f;
    float endTime = 0.0f;
    float nextTick = 0.0f;
    float interval = 0.1f;
    bool hitsPlayers = false;
    bool hitsEnemies = false;
  };

  VantelHazardManager();
  ~VantelHazardManager() override;
  VantelHazardManager(const VantelHazardManager&) = delete;
  VantelHazardManager& operator=(const VantelHazardManager&) = delete;

  static VantelHazardManager& GlobalManager() { return *sGlobalManager; }
  static VantelHazardManager* sGlobalManager;
  // Creates the manager, which registers its callbacks, and stores it in
  // the global pointer.
  static void createGlobalManager();

  // Adds a record at the end. Safe while the records are being walked (a
  // hazard's damage can kill an explosive that adds one).
  void addHazard(const Hazard& hazard);
  const std::vector<Hazard>& getHazards() const { return m_hazards; }
  void clear() { m_hazards.clear(); }

  // One tick at engine time `now`.
  void update(float now);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The players (by distance <= radius) and the live enemies (< radius)
  // inside a sphere take damage (type Any, no source).
  static void damagePlayersInSphere(const hkvVec3& centre, float radius, float damage);
  static void damageEnemiesInSphere(const hkvVec3& centre, float radius, float damage);

private:
  std::vector<Hazard> m_hazards;
};
