#pragma once
#include <map>
#include <string>

#include "engine/core/VSmartPtr.h"

class VDynamicMesh;

// Loads meshes by file name (Wavefront OBJ, through Vision::File) or by
// primitive description (see VBaseMesh) and shares them: a second request
// for the same name (without regard to case and slashes) gives the same mesh.
class VMeshManager {
public:
  static VMeshManager& GlobalManager();

  // Null (with a warning) when the file is missing or bad.
  VDynamicMesh* LoadDynamicMesh(const char* name);
  bool IsLoaded(const char* name) const;
  int GetMeshCount() const { return static_cast<int>(m_meshes.size()); }
  // Drops the meshes nobody but the manager holds; returns how many.
  int PurgeUnusedMeshes();

private:
  static std::string key(const char* name);
  std::map<std::string, VSmartPtr<VDynamicMesh>> m_meshes;
};
