#pragma once
#include <memory>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/scene/VResourceSnapshot.h"

// Background loading of a level's resources. When a scene is exported, it
// collects what the scene's objects, scripts and prefabs need and writes it
// beside the scene as "<scene>_data/vantelResources.xml"; when the game loads
// the scene it has that list loaded in the background and announces
// Vantel::VantelLevelLoadingFinished (and leaves the Loading state) only when
// the scene and the whole list are loaded. Prefabs spawned later can be
// preloaded from their ".vres" snapshots. One instance lives in VantelApp.
class VantelResourceManager : public IVisCallbackHandler_cl {
public:
  VantelResourceManager();
  ~VantelResourceManager() override;
  VantelResourceManager(const VantelResourceManager&) = delete;
  VantelResourceManager& operator=(const VantelResourceManager&) = delete;

  static VantelResourceManager& GlobalManager() { return *sGlobalManager; }
  static VantelResourceManager* sGlobalManager;

  // Loads the prefab's ".vres" snapshot and has it loaded in the background.
  void schedulePrefabResourceSnapshot(const char* prefabFile);
  // Deletes the export snapshot and starts an empty one.
  void resetExportSnapshot();

  VResourceSnapshot& getExportSnapshot() { return *m_exportSnapshot; }
  VResourceSnapshot& getSceneSnapshot() { return m_sceneSnapshot; }
  const VString& getExportListPath() const { return m_exportListPath; }
  bool isSceneLoaded() const { return m_sceneLoaded; }
  int getScheduledPrefabSnapshotCount() const;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // "<scene>_data/vantelResources.xml"
  static VString resourceListPath(const char* sceneFile);

private:
  void onMainTick();

  VString m_exportListPath;
  std::unique_ptr<VResourceSnapshot> m_exportSnapshot;
  VResourceSnapshot m_sceneSnapshot{1};
  std::vector<std::unique_ptr<VResourceSnapshot>> m_prefabSnapshots; // null: free slot
  bool m_sceneLoaded = false;
};
