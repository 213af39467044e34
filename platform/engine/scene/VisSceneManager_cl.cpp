#include "engine/scene/VisSceneManager_cl.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
#include "engine/time/VClock.h"
#include "engine/world/VisGame_cl.h"

namespace Vision {
VisSceneManager_cl& GetSceneManager() {
  static auto* manager = new VisSceneManager_cl();
  return *manager;
}
} // namespace Vision

void VisSceneManager_cl::ScheduleSnapshot(VResourceSnapshot* snapshot) {
  if (!snapshot || snapshot->m_bScheduled)
    return;
  snapshot->m_bScheduled = true;
  m_scheduled.push_back(snapshot);
}

void VisSceneManager_cl::UnscheduleSnapshot(VResourceSnapshot* snapshot) {
  auto it = std::find(m_scheduled.begin(), m_scheduled.end(), snapshot);
  if (it == m_scheduled.end())
    return;
  snapshot->m_bScheduled = false;
  m_scheduled.erase(it);
}

void VisSceneManager_cl::Tick(float) {
  // The budget is measured on the engine's clock: a run on a fixed frame
  // clock (headless) loads the same entries in the same frames whatever the
  // machine's speed.
  const double start = VClock::now();
  bool first = true;
  while (!m_scheduled.empty()) {
    if (!first && (VClock::now() - start) * 1000.0 >= m_budgetMs)
      break;
    first = false;
    VResourceSnapshot* snapshot = m_scheduled.front();
    if (!snapshot->ProcessNextEntry()) {
      // Everything processed: done with this one (it may already be gone from
      // the list if a loader unscheduled it).
      UnscheduleSnapshot(snapshot);
    }
  }
  // Drop finished snapshots at once, so IsLoading is current after the tick.
  for (std::size_t i = 0; i < m_scheduled.size();) {
    if (m_scheduled[i]->AreAllEntriesProcessed())
      UnscheduleSnapshot(m_scheduled[i]);
    else
      ++i;
  }
}

void VisSceneManager_cl::setLoadedScene(const char* fileName) {
  m_sceneFile = fileName ? fileName : "";
  m_sceneLoaded = true;
}

void VisSceneManager_cl::forgetLoadedScene() {
  m_sceneLoaded = false;
  m_sceneFile.clear();
}

void VisSceneManager_cl::UnloadScene() {
  if (!m_sceneLoaded && Vision::Game.CountEntities() == 0 && Vision::Game.GetSceneObjectCount() == 0)
    return;
  std::string name = m_sceneFile;
  VisSceneLoadedDataObject_cl before(&Vision::Callbacks.OnBeforeSceneUnloaded, name.c_str());
  Vision::Callbacks.OnBeforeSceneUnloaded.TriggerCallbacks(&before);
  Vision::DeInitWorld();
  VMeshManager::GlobalManager().PurgeUnusedMeshes();
  VisSceneLoadedDataObject_cl after(&Vision::Callbacks.OnAfterSceneUnloaded, name.c_str());
  Vision::Callbacks.OnAfterSceneUnloaded.TriggerCallbacks(&after);
}
