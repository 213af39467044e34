/*
 * Loads prefab files once and shares them by a key that ignores case and slash direction. The
 * bytes are read through Vision::File and opened as a chunk file, whose kind must be the prefab
 * kind. The first objects chunk becomes the VPrefab's data, and the prefab is cached.
 */
#include "engine/scene/VPrefabManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VChunkFile.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VSceneArchive.h"

namespace {
// This matches the mesh manager's key: "A\B.vprefab" and "a/b.vprefab" share one entry.
std::string key(const char* name) {
  std::string k(name ? name : "");
  std::replace(k.begin(), k.end(), '\\', '/');
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}
} // namespace

VPrefabManager& VPrefabManager::GlobalManager() {
  static auto* manager = new VPrefabManager();
  return *manager;
}

bool VPrefabManager::Exists(const char* fileName) const {
  return Vision::File.Exists(fileName);
}

bool VPrefabManager::IsLoaded(const char* fileName) const {
  return m_prefabs.count(key(fileName)) != 0;
}

VPrefab* VPrefabManager::LoadPrefab(const char* fileName) {
  if (!fileName || !*fileName)
    return nullptr;
  std::string k = key(fileName);
  auto it = m_prefabs.find(k);
  if (it != m_prefabs.end())
    return it->second;
  std::vector<unsigned char> bytes;
  std::string error;
  if (!Vision::File.ReadFile(fileName, bytes, VFileLimits::Prefab, error)) {
    // A missing prefab gives a system message, while a damaged one gives a warning. Neither is
    // cached, so the next call tries again.
    if (error == VisFile_cl::NotFound)
      Vision::Error.SystemMessage("Prefab '%s' not found", fileName);
    else
      Vision::Error.Warning("Prefab '%s' cannot be read (%s)", fileName, error.c_str());
    return nullptr;
  }
  VChunkFile file;
  if (!file.openForReading(std::move(bytes), fileName))
    return nullptr;
  // Bytes that read as a chunk file of another kind are refused here.
  if (file.getKind() != VSceneArchive::PREFAB_KIND) {
    file.SetError("not a prefab file");
    return nullptr;
  }
  VChunkFile::ChunkId id;
  std::vector<unsigned char> objects;
  bool found = false;
  while (file.OpenNextChunk(id)) {
    // Only the first objects chunk is kept, but the loop still walks every chunk before HasError
    // is checked.
    if (id == VSceneArchive::OBJECTS_CHUNK && !found) {
      objects.assign(file.GetChunkData(), file.GetChunkData() + file.GetChunkSize());
      found = true;
    }
  }
  if (file.HasError())
    return nullptr;
  if (!found) {
    file.SetError("no objects chunk");
    return nullptr;
  }
  VSmartPtr<VPrefab> prefab(new VPrefab(fileName, std::move(objects)));
  m_prefabs.emplace(k, prefab);
  return prefab;
}

int VPrefabManager::PurgeUnusedPrefabs() {
  int n = 0;
  for (auto it = m_prefabs.begin(); it != m_prefabs.end();) {
    // A count of one means only the map holds the prefab, so erasing the entry releases it.
    if (it->second->GetRefCount() == 1) {
      it = m_prefabs.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}
