#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"

class VDynamicMesh;

// Loads models by file name through Vision::File (glTF 2.0 ".gltf" and
// ".glb", or any name whose content is glTF; Wavefront OBJ with its material
// libraries otherwise) or by primitive
// description (see VBaseMesh) and shares them: a second request for the same
// name (without regard to case and slashes) gives the same mesh. Textures
// the models name are loaded through Vision::TextureManager by their data
// path.
class VMeshManager {
public:
  static VMeshManager& GlobalManager();

  // Null (with a warning) when the file is missing or the primitive
  // description is bad. A file that exists but cannot be read as a model
  // gives a warning and a stand-in: a one-metre box in a magenta and black
  // checker texture, known by the file's name.
  VDynamicMesh* LoadDynamicMesh(const char* name);
  // Whether the model of that name is a stand-in for a damaged file.
  bool IsStandIn(const VDynamicMesh* mesh) const;
  bool IsLoaded(const char* name) const;
  int GetMeshCount() const { return static_cast<int>(m_meshes.size()); }
  // Drops the meshes nobody but the manager holds; returns how many.
  int PurgeUnusedMeshes();

  // The most pixels the embedded images of the models read for one scene
  // decode to together (256 MiB of RGBA). The scene loader starts every
  // scene with the whole budget; models read between scenes count towards
  // the last one.
  static constexpr std::size_t MaxScenePixels = std::size_t(64) << 20;
  void StartScene() { m_scenePixelsLeft = MaxScenePixels; }
  std::size_t GetScenePixelsLeft() const { return m_scenePixelsLeft; }

private:
  static std::string key(const char* name);
  bool loadFile(VDynamicMesh& mesh, const char* name, const std::vector<unsigned char>& bytes,
                std::string& error);
  std::map<std::string, VSmartPtr<VDynamicMesh>> m_meshes;
  std::size_t m_scenePixelsLeft = MaxScenePixels;
};
