/*
 * Hooks the engine's scene export and scene load callbacks and the game's own events to build and
 * replay per-scene resource lists. Before an export it starts an empty export snapshot and
 * remembers the list path; after the export it adds two fixed prefabs' dependencies and saves the
 * list there. Before a load it reads the scene's list into the scene snapshot and schedules it;
 * after the load it only sets a flag, and each VantelCallback3 tick checks whether the list is
 * done, then fires the finish event and clears Loading. Prefab snapshots live in reusable slots
 * until processed.
 */
#include "framework/VantelResourceManager.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VisSceneExportDataObject_cl.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"

// Set by each constructor; a destructor clears it only while it still points to that instance.
VantelResourceManager* VantelResourceManager::sGlobalManager = nullptr;

namespace {
// The prefab's snapshot file: ".vres" in place of ".vprefab".
VString snapshotFileOf(const char* prefabFile) {
  VString name(prefabFile);
  // Example: "prefabs/car.vprefab" loses its last 8 characters and becomes "prefabs/car.vres"; any
  // other name just gets ".vres" appended.
  if (name.EndsWithNoCase(".vprefab"))
    name = name.Left(name.GetLength() - 8);
  name += ".vres";
  return name;
}
} // namespace

VString VantelResourceManager::resourceListPath(const char* sceneFile) {
  // Example: "levels/a.vscene" gives "levels/a.vscene_data/vantelResources.xml"; a null name gives
  // "_data/vantelResources.xml".
  return VString::FormatStr("%s_data/vantelResources.xml", sceneFile ? sceneFile : "");
}

// The export snapshot exists from the start, so getExportSnapshot can be dereferenced before the
// first export.
VantelResourceManager::VantelResourceManager() : m_exportSnapshot(std::make_unique<VResourceSnapshot>(1)) {
  sGlobalManager = this;
  Vision::Callbacks.OnBeforeSceneExport.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneExport.RegisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelResourceManager::~VantelResourceManager() {
  Vision::Callbacks.OnBeforeSceneExport.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneExport.DeregisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  if (sGlobalManager == this)
    sGlobalManager = nullptr;
}

void VantelResourceManager::resetExportSnapshot() {
  m_exportSnapshot = std::make_unique<VResourceSnapshot>(1);
}

// Occupied slots are the prefab snapshots not yet fully processed; freed slots are null and not
// counted.
int VantelResourceManager::getScheduledPrefabSnapshotCount() const {
  int n = 0;
  for (const auto& s : m_prefabSnapshots)
    n += s != nullptr;
  return n;
}

void VantelResourceManager::schedulePrefabResourceSnapshot(const char* prefabFile) {
  // An empty name, a missing file or a failed load schedules nothing and leaves the slots
  // unchanged.
  if (!prefabFile || !*prefabFile)
    return;
  const VString file = snapshotFileOf(prefabFile);
  auto snapshot = std::make_unique<VResourceSnapshot>(1);
  if (!Vision::File.Exists(file) || !snapshot->LoadFromFile(file)) {
    Vision::Error.SystemMessage("schedulePrefabResourceSnapshot: %s... NOT loaded ... canceling",
                                file.AsChar());
    return;
  }
  snapshot->ResetStatus();
  // The scene manager gets only the raw pointer, so the slot must own the snapshot until
  // onMainTick sees it processed and frees it.
  Vision::GetSceneManager().ScheduleSnapshot(snapshot.get());
  Vision::Error.SystemMessage("schedulePrefabResourceSnapshot: %s... loaded ... scheduling", file.AsChar());
  // Reuses the first free slot before growing the vector.
  for (auto& slot : m_prefabSnapshots) {
    if (!slot) {
      slot = std::move(snapshot);
      return;
    }
  }
  m_prefabSnapshots.push_back(std::move(snapshot));
}

void VantelResourceManager::onMainTick() {
  // Fires once per loaded scene: either no list is loading or all of its entries are processed,
  // and the flag is cleared right after.
  if (m_sceneLoaded && (!m_sceneSnapshot.IsLoading() || m_sceneSnapshot.AreAllEntriesProcessed())) {
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    if (VantelStateMachine::sGlobalManager)
      VantelStateMachine::sGlobalManager->unSetState(VantelStates::Loading);
    m_sceneLoaded = false;
  }
  // Processed prefab snapshots are freed, but their slots stay in the vector as null for reuse.
  for (auto& slot : m_prefabSnapshots) {
    if (slot && slot->AreAllEntriesProcessed())
      slot.reset();
  }
}

void VantelResourceManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  VisCallback_cl* sender = data->m_pSender;
  if (sender == &Vision::Callbacks.OnBeforeSceneLoaded) {
    // The old list is unscheduled before the member snapshot is reloaded, so the scene manager
    // never walks a snapshot that is being overwritten.
    m_sceneLoaded = false;
    const VString path = resourceListPath(static_cast<VisSceneLoadedDataObject_cl*>(data)->m_szSceneFileName);
    Vision::GetSceneManager().UnscheduleSnapshot(&m_sceneSnapshot);
    // A scene without a list loads as it is; a damaged list (or a folder in
    // its place) is reported by the snapshot.
    if (!m_sceneSnapshot.LoadFromFile(path))
      return;
    m_sceneSnapshot.ResetStatus();
    Vision::GetSceneManager().SetBackgroundLoadingBudget(99.0f);
    Vision::GetSceneManager().ScheduleSnapshot(&m_sceneSnapshot);
  } else if (sender == &Vision::Callbacks.OnAfterSceneLoaded) {
    m_sceneLoaded = true;
  } else if (sender == &Vantel::VantelBeforeLevelUnload) {
    // The outgoing level's list is unscheduled and emptied, so none of it keeps loading into the
    // next scene.
    Vision::GetSceneManager().UnscheduleSnapshot(&m_sceneSnapshot);
    m_sceneSnapshot.Reset();
  } else if (sender == &Vantel::VantelCallback3) {
    onMainTick();
  } else if (sender == &Vision::Callbacks.OnBeforeSceneExport) {
    auto* exportData = static_cast<VisSceneExportDataObject_cl*>(data);
    // Each export starts from an empty snapshot; a non-empty message is only reported and the path
    // is still set.
    resetExportSnapshot();
    m_exportListPath = resourceListPath(exportData->m_sSceneFileName);
    if (!exportData->m_sMessage.IsEmpty())
      Vision::Error.Warning("Scene Export failed: VantelResourceManager could not export the scene: %s",
                            exportData->m_sMessage.AsChar());
  } else if (sender == &Vision::Callbacks.OnAfterSceneExport) {
    // Without a path recorded before this export nothing is saved; the path is always cleared
    // afterwards, so each save needs its own before-export call.
    if (!m_exportListPath.IsEmpty()) {
      VantelHelper::addPrefabDependenciesToResources("prefabs/characters/zivedavede_driver.vprefab",
                                                     *m_exportSnapshot);
      VantelHelper::addPrefabDependenciesToResources("prefabs/characters/wellbot_driver.vprefab",
                                                     *m_exportSnapshot);
      m_exportSnapshot->SaveToFile(m_exportListPath, false);
      Vision::Error.SystemMessage("Saved %i additional Resources to: %s",
                                  m_exportSnapshot->GetResourceCount(), m_exportListPath.AsChar());
      resetExportSnapshot();
    }
    m_exportListPath.Reset();
  }
}
