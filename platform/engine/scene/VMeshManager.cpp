#include "engine/scene/VMeshManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VDynamicMesh.h"

VMeshManager& VMeshManager::GlobalManager() {
  // Never destroyed: meshes may still be held by objects released at exit.
  static auto* manager = new VMeshManager();
  return *manager;
}

std::string VMeshManager::key(const char* name) {
  std::string k(name ? name : "");
  std::replace(k.begin(), k.end(), '\\', '/');
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

bool VMeshManager::IsLoaded(const char* name) const {
  return m_meshes.count(key(name)) != 0;
}

VDynamicMesh* VMeshManager::LoadDynamicMesh(const char* name) {
  if (!name || !*name)
    return nullptr;
  std::string k = key(name);
  auto it = m_meshes.find(k);
  if (it != m_meshes.end())
    return it->second;
  VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh());
  VString error;
  if (VBaseMesh::IsPrimitiveDescription(name)) {
    if (!mesh->CreateFromPrimitiveDescription(name, error)) {
      Vision::Error.Warning("Mesh %s", error.AsChar());
      return nullptr;
    }
  } else {
    std::vector<unsigned char> bytes;
    if (!Vision::File.ReadFile(name, bytes)) {
      Vision::Error.Warning("Mesh file '%s' not found", name);
      return nullptr;
    }
    if (!mesh->LoadObj(reinterpret_cast<const char*>(bytes.data()), bytes.size(), error)) {
      Vision::Error.Warning("Mesh file '%s': %s", name, error.AsChar());
      return nullptr;
    }
    mesh->SetFilename(name);
  }
  m_meshes.emplace(k, mesh);
  return mesh;
}

int VMeshManager::PurgeUnusedMeshes() {
  int n = 0;
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    if (it->second->GetRefCount() == 1) {
      it = m_meshes.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}
