#pragma once
#include <map>
#include <string>

#include "engine/core/VSmartPtr.h"

class VPrefab;

// Loads prefab files through Vision::File and shares them: a second request
// for the same name (without regard to case and slashes) gives the same
// prefab.
class VPrefabManager {
public:
  static VPrefabManager& GlobalManager();

  // Null when the file is missing (logged) or damaged (warning).
  VPrefab* LoadPrefab(const char* fileName);
  bool Exists(const char* fileName) const;
  bool IsLoaded(const char* fileName) const;
  // Drops the prefabs nobody but the manager holds; returns how many.
  int PurgeUnusedPrefabs();

private:
  std::map<std::string, VSmartPtr<VPrefab>> m_prefabs;
};
