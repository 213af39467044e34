#pragma once
#include <string>
#include <vector>

class VResourceSnapshot;

// The scene side of the world: which scene is loaded, unloading it, and the
// background loading of resource snapshots (Vision::GetSceneManager()).
class VisSceneManager_cl {
public:
  VisSceneManager_cl() = default;
  VisSceneManager_cl(const VisSceneManager_cl&) = delete;
  VisSceneManager_cl& operator=(const VisSceneManager_cl&) = delete;

  // Per-frame tick: processes entries of the scheduled snapshots (at least
  // one per tick, then more while the tick's time budget lasts, measured on
  // the engine's clock (VClock): on a clock that only moves between frames
  // every entry is processed in the first tick). A snapshot leaves the
  // schedule when all its entries are processed.
  void Tick(float dt);
  // The snapshot must stay alive while scheduled (its destructor unschedules it).
  void ScheduleSnapshot(VResourceSnapshot* snapshot);
  void UnscheduleSnapshot(VResourceSnapshot* snapshot);
  bool IsLoading() const { return !m_scheduled.empty(); }
  // Time budget of one tick in milliseconds (default 5).
  void SetBackgroundLoadingBudget(float milliseconds) { m_budgetMs = milliseconds; }
  float GetBackgroundLoadingBudget() const { return m_budgetMs; }

  // The scene that is loaded (VSceneLoader); empty when none.
  const char* GetSceneFileName() const { return m_sceneFile.c_str(); }
  bool IsSceneLoaded() const { return m_sceneLoaded; }
  // Fires the before-unload callback, resets the world (Vision::DeInitWorld),
  // drops meshes nobody uses and fires the after-unload callback. Does
  // nothing when no scene is loaded and the world is empty.
  void UnloadScene();
  void setLoadedScene(const char* fileName);
  void forgetLoadedScene();

private:
  std::vector<VResourceSnapshot*> m_scheduled;
  float m_budgetMs = 5.0f;
  std::string m_sceneFile;
  bool m_sceneLoaded = false;
};

namespace Vision {
VisSceneManager_cl& GetSceneManager();
} // namespace Vision
